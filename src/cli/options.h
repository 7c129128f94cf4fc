// The command line of tuvo-cli taken apart: the command, its operands and
// its options, in the usual forms ("-o FILE", "-oFILE", "--output FILE",
// "--output=FILE"; "--" ends the options). The options are one table of our
// own (options.cpp); each command says which of them it takes (cli.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli {

// One bit per option, for the options a command takes.
enum OptionBit : unsigned {
  kOutputOption = 1u << 0,     // -o, --output
  kOutputDirOption = 1u << 1,  // --output-dir
  kRowsOption = 1u << 2,       // --rows
  kJsonOption = 1u << 3,       // --json
  kQuietOption = 1u << 4,      // -q, --quiet
  kRecursiveOption = 1u << 5,  // -r, --recursive
  kListOption = 1u << 6,       // --list
  kHelpOption = 1u << 7,       // -h, --help
  kAllOption = 1u << 8,        // --all
  kVerboseOption = 1u << 9,    // --verbose
  kColumnsOption = 1u << 10,   // --columns
};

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
  bool all = false;                       // --all
  bool verbose = false;                   // --verbose
  unsigned given = 0;                     // the OptionBit of each option given
};

// Takes `args` (after the command) apart into `options`. Returns the usage
// problem in `language` ("未知的选项“--bogus”"), or nothing.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options,
                                        Language language);

// The long name of the option of `bit` ("--output").
std::string OptionName(OptionBit bit);

}  // namespace tuvo::cli
