// The command line of tuvo-cli taken apart: the command, its operands and
// its options, in the usual forms ("-o FILE", "-oFILE", "--output FILE",
// "--output=FILE"; "--" ends the options).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tuvo::cli {

struct Options {
  std::string command;
  std::vector<std::string> operands;
  std::optional<std::string> output;      // -o, --output
  std::optional<std::string> output_dir;  // --output-dir
  std::optional<std::string> rows;        // --rows
  std::optional<std::string> columns;     // --columns
  bool json = false;                      // --json
  bool quiet = false;                     // -q, --quiet
  bool recursive = false;                 // -r, --recursive
  bool list = false;                      // --list
  bool help = false;                      // -h, --help
};

// Takes `args` (after the command) apart into `options`. Returns the usage
// problem ("unknown option '--bogus'"), or nothing.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options);

}  // namespace tuvo::cli
