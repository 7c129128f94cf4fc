// tuvo: the conversion window. `tuvo --version` prints the version and
// `tuvo --help` a short usage, each instead of opening the window;
// `tuvo WORKBOOK` opens it with WORKBOOK chosen (the desktop entry's %F);
// several workbooks are converted one after another as the window opens.
#include <cstring>
#include <iostream>

#include "app/tuvo_app.h"
#include "dialog/workbook_argument.h"
#include "platform/command_line.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"
#include "tuvo_version.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "tuvo " << TUVO_VERSION << '\n';
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "Usage: tuvo [--help | --version | WORKBOOK...]\n"
                   "Opens the window that converts an invoice workbook into the XML file\n"
                   "that tax-invoicing software imports, with WORKBOOK chosen when given\n"
                   "(several are converted one after another).\n"
                   "For the command line (many workbooks, checks, blank templates) see\n"
                   "tuvo-cli --help.\n";
      return 0;
    }
  }
  tuvo::platform::IgnoreWriteSignals();
  tuvo::app::CTuvoApp app(argc, argv);  // takes Qt's own options out of argv
  return app.InitInstance(tuvo::FileSpreadsheetFactory(),
                          tuvo::dialog::WorkbookArguments(tuvo::platform::Arguments(argc, argv)));
}
