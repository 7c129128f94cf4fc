#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tuvo::platform::IgnoreWriteSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tuvo::cli::Run(args, std::cout, std::cerr, tuvo::FileSpreadsheetFactory(), isatty(2) == 1);
}
