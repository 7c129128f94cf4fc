#include "cli/options.h"

#include <string_view>

namespace tuvo::cli {
namespace {

struct ValueOption {
  const char* short_name;  // nullptr: none
  const char* long_name;
  std::optional<std::string> Options::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"-o", "--output", &Options::output},
    {nullptr, "--output-dir", &Options::output_dir},
    {nullptr, "--rows", &Options::rows},
    {nullptr, "--columns", &Options::columns},
};

struct FlagOption {
  const char* short_name;
  const char* long_name;
  bool Options::*field;
};

constexpr FlagOption kFlags[] = {
    {nullptr, "--json", &Options::json},        {"-q", "--quiet", &Options::quiet},
    {"-r", "--recursive", &Options::recursive}, {nullptr, "--list", &Options::list},
    {"-h", "--help", &Options::help},
};

}  // namespace

std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& options) {
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
        if (i + 1 >= args.size()) return "option " + a + " needs a value";
        value = args[++i];
      } else if (a.rfind(long_name + "=", 0) == 0) {
        value = a.substr(long_name.size() + 1);
      } else if (option.short_name != nullptr && a.size() > 2 &&
                 a.rfind(option.short_name, 0) == 0) {
        value = a.substr(2);
      } else {
        continue;
      }
      options.*option.field = std::move(value);
      taken = true;
      break;
    }
    if (taken) continue;
    for (const FlagOption& flag : kFlags) {
      if (a == flag.long_name || (flag.short_name != nullptr && a == flag.short_name)) {
        options.*flag.field = true;
        taken = true;
        break;
      }
    }
    if (!taken) return "unknown option '" + a + "'";
  }
  return std::nullopt;
}

}  // namespace tuvo::cli
