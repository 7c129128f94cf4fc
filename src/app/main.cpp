// tuvo: the conversion window. `tuvo --version` prints the version and exits.
#include <cstring>
#include <iostream>

#include "app/tuvo_app.h"
#include "engine/messages.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << tuvo::messages::kVersion << '\n';
      return 0;
    }
  }
  tuvo::platform::IgnoreWriteSignals();
  tuvo::app::CTuvoApp app(argc, argv);
  return app.InitInstance(tuvo::FileSpreadsheetFactory());
}
