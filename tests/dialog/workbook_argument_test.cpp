// The workbook a window is started with: the first argument that is not an
// option, as an absolute path.
#include "dialog/workbook_argument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tuvo::dialog {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).lexically_normal();
}

TEST(WorkbookArgument, TakesTheFirstArgumentThatIsNotAnOptionAsAnAbsolutePath) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> expected;  // relative to the current folder
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--verbose"}, std::nullopt},
      {{""}, std::nullopt},
      {{"十二月 发票.xlsx"}, "十二月 发票.xlsx"},
      {{"-x", "a.xls", "b.ods"}, "a.xls"},
      {{"发票/inv.2015.xlsx", "other.xlsx"}, "发票/inv.2015.xlsx"},
  };
  for (const Case& c : cases) {
    const std::string name = c.arguments.empty() ? "(none)" : c.arguments.front();
    const std::optional<std::string> found = WorkbookArgument(c.arguments);
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << name;
    if (!found) continue;
    EXPECT_TRUE(PathOf(*found).is_absolute()) << *found;
    EXPECT_EQ(PathOf(*found),
              (std::filesystem::current_path() / PathOf(*c.expected)).lexically_normal())
        << name;
  }
}

TEST(WorkbookArgument, KeepsAnAbsolutePath) {
  const std::u8string absolute = (std::filesystem::current_path() / u8"发票数据.xlsx").u8string();
  const std::string path(absolute.begin(), absolute.end());
  EXPECT_EQ(WorkbookArgument({path}), path);
}

}  // namespace
}  // namespace tuvo::dialog
