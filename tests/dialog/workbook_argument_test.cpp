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

// Several workbooks chosen in the file manager and opened together: all of
// them, in order, the options left out.
TEST(WorkbookArgument, SeveralWorkbooksAreAllTaken) {
  const std::vector<std::string> found =
      WorkbookArguments({"--x", "一月.xlsx", "-", "二月.xls", "sub/三月.ods"});
  ASSERT_EQ(found.size(), 3u);
  const char* const expected[] = {"一月.xlsx", "二月.xls", "sub/三月.ods"};
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(PathOf(found[i]),
              (std::filesystem::current_path() / PathOf(expected[i])).lexically_normal());
  }
  EXPECT_EQ(WorkbookArgument({"--x", "一月.xlsx", "二月.xls"}), found.front());
  EXPECT_TRUE(WorkbookArguments({"-v"}).empty());
}

}  // namespace
}  // namespace tuvo::dialog
