// tuvo: the conversion window. `tuvo --version` prints the version and exits.
#include <cstring>
#include <iostream>

#include "app/tuvo_app.h"
#include "engine/messages.h"
#include "engine/spreadsheet_port.h"

namespace {

// Stands in for the workbook reader until it is part of the program.
std::unique_ptr<tuvo::SpreadsheetApplication> NoSpreadsheet() {
  throw tuvo::SpreadsheetError(tuvo::SpreadsheetFailure::kUnavailable,
                               "no workbook reader is built into this program");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << tuvo::messages::kVersion << '\n';
      return 0;
    }
  }
  tuvo::app::CTuvoApp app(argc, argv);
  return app.InitInstance(&NoSpreadsheet);
}
