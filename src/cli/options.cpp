/*
 * Turns command-line arguments into an Options value by means of two tables, one for options that
 * take a value and one for flags. ParseOptions tries the value table first, then the flags, and
 * returns an error text at the first argument it cannot take, with what came before already
 * stored. OptionName looks up the same tables by bit, so a new row serves both.
 */
#include "cli/options.h"

#include <string_view>

#include "cli/cli_words.h"

namespace tuvo::cli {
namespace {

struct ValueOption {
  const char* short_name;  // nullptr: none
  const char* long_name;
  OptionBit bit;
  std::optional<std::string> Options::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"-o", "--output", kOutputOption, &Options::output},
    {nullptr, "--output-dir", kOutputDirOption, &Options::output_dir},
    {nullptr, "--rows", kRowsOption, &Options::rows},
    {nullptr, "--columns", kColumnsOption, &Options::columns},
};

struct FlagOption {
  const char* short_name;
  const char* long_name;
  OptionBit bit;
  bool Options::*field;
};

constexpr FlagOption kFlags[] = {
    {nullptr, "--json", kJsonOption, &Options::json},
    {"-q", "--quiet", kQuietOption, &Options::quiet},
    {"-r", "--recursive", kRecursiveOption, &Options::recursive},
    {nullptr, "--list", kListOption, &Options::list},
    {"-h", "--help", kHelpOption, &Options::help},
    {nullptr, "--all", kAllOption, &Options::all},
    {nullptr, "--verbose", kVerboseOption, &Options::verbose},
};

}  // namespace

// The short name wins: kOutputOption gives "-o", kRowsOption gives "--rows". A bit in neither
// table gives an empty string.
std::string OptionName(OptionBit bit) {
  for (const ValueOption& option : kValueOptions) {
    if (option.bit == bit)
      return option.short_name != nullptr ? option.short_name : option.long_name;
  }
  for (const FlagOption& flag : kFlags) {
    if (flag.bit == bit) return flag.short_name != nullptr ? flag.short_name : flag.long_name;
  }
  return {};
}

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options,
                                        Language language) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty argument are operands, as is everything after "--".
    if (options_ended || a == "-" || a.empty() || a[0] != '-') {
      options.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_ended = true;
      continue;
    }
    bool taken = false;
    for (const ValueOption& option : kValueOptions) {
      const std::string long_name = option.long_name;
      std::optional<std::string> value;
      if (a == long_name || (option.short_name != nullptr && a == option.short_name)) {
        if (i + 1 >= args.size()) return words::OptionNeedsValue(language, a);
        // The next argument is taken whatever it looks like: "-o -" gives "-", and "-o --json"
        // gives "--json".
        value = args[++i];
      } else if (a.rfind(long_name + "=", 0) == 0) {
        // The "=" in the prefix keeps "--output-dir=x" from matching "--output". "--output=" gives
        // an empty value that still counts as given.
        value = a.substr(long_name.size() + 1);
      } else if (option.short_name != nullptr && a.size() > 2 &&
                 a.rfind(option.short_name, 0) == 0) {
        // "-ofile" gives "file", but "-o=file" gives "=file".
        value = a.substr(2);
      } else {
        continue;
      }
      // A repeated option keeps its last value.
      options.*option.field = std::move(value);
      options.given |= option.bit;
      taken = true;
      break;
    }
    if (taken) continue;
    for (const FlagOption& flag : kFlags) {
      if (a == flag.long_name || (flag.short_name != nullptr && a == flag.short_name)) {
        options.*flag.field = true;
        options.given |= flag.bit;
        taken = true;
        break;
      }
    }
    // Short flags do not combine and flags take no value, so "-qr" and "--json=1" end here.
    if (!taken) return words::UnknownOption(language, a);
  }
  return std::nullopt;
}

}  // namespace tuvo::cli
