#include "dialog/workbook_argument.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace tuvo::dialog {
namespace {

// std::filesystem takes UTF-8 through char8_t on every system (a plain
// std::string would be read in the ANSI code page on Windows).
std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::vector<std::string> WorkbookArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> workbooks;
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.front() == '-') continue;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOf(argument), error);
    // Without a current folder the path stays as given; the run then says
    // what is wrong with it.
    workbooks.push_back(error ? argument : Utf8Of(absolute));
  }
  return workbooks;
}

std::optional<std::string> WorkbookArgument(const std::vector<std::string>& arguments) {
  std::vector<std::string> workbooks = WorkbookArguments(arguments);
  if (workbooks.empty()) return std::nullopt;
  return std::move(workbooks.front());
}

}  // namespace tuvo::dialog
