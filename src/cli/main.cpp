/*
 * Connects the command line to the process: it prepares streams and signals, then passes the
 * arguments, standard streams and file-based spreadsheets to Run, whose result is the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/command_line.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"

int main(int argc, char** argv) {
  tuvo::platform::PrepareStandardStreams();
  std::ios::sync_with_stdio(false);
  tuvo::platform::IgnoreWriteSignals();
  const std::vector<std::string> args = tuvo::platform::Arguments(argc, argv);
  return tuvo::cli::Run(args, std::cout, std::cerr, tuvo::FileSpreadsheetFactory(),
                        tuvo::platform::StandardErrorIsTerminal());
}
