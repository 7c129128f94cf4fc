#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_words.h"
#include "cli/console_ui.h"
#include "cli/options.h"
#include "platform/command_line.h"
#include "platform/write_signals.h"
#include "spreadsheet/file_spreadsheet.h"

namespace {

// Standard output carries bytes as they are when it takes a document
// ("-o -") or JSON; else it is text for the clerk.
bool OutputIsRaw(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  tuvo::cli::Options options;
  if (tuvo::cli::ParseOptions({args.begin() + 1, args.end()}, options, tuvo::Language::kEnglish))
    return false;
  return options.json || (options.output && *options.output == "-");
}

}  // namespace

int main(int argc, char** argv) {
  // (Unsynchronised streams first: that gives them new buffers.)
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args = tuvo::platform::Arguments(argc, argv);
  tuvo::platform::PrepareStandardStreams(OutputIsRaw(args));
  tuvo::platform::IgnoreWriteSignals();
#ifdef _WIN32
  // Double-clicked in Explorer: a console of its own that would close at once.
  if (args.empty() && tuvo::platform::HasConsoleOfItsOwn()) {
    std::cout << tuvo::cli::words::kCommandLineProgram << std::endl;
    tuvo::platform::WaitForKey();
    return tuvo::cli::kExitUsage;
  }
  tuvo::platform::EndOnConsoleInterrupt(
      tuvo::cli::words::Interrupted(tuvo::cli::LanguageOfLocale()));
#endif
  return tuvo::cli::Run(args, std::cout, std::cerr, tuvo::FileSpreadsheetFactory(),
                        tuvo::platform::StandardErrorIsTerminal());
}
