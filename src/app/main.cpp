// tuvo: the conversion window. `tuvo --version` prints the version and
// `tuvo --help` a short usage, each instead of opening the window.
#include <cstring>
#include <iostream>

#include "app/tuvo_app.h"
#include "engine/messages.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "tuvo " << tuvo::messages::kVersion << '\n';
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << "Usage: tuvo [--help | --version]\n"
                   "Opens the window that converts an invoice workbook into the XML file\n"
                   "that tax-invoicing software imports. For the command line (many\n"
                   "workbooks, checks, blank templates) see tuvo-cli --help.\n";
      return 0;
    }
  }
  tuvo::platform::IgnoreWriteSignals();
  tuvo::app::CTuvoApp app(argc, argv);
  return app.InitInstance(tuvo::FileSpreadsheetFactory());
}
