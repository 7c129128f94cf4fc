#include "engine/output_path.h"

#include <gtest/gtest.h>

namespace {

TEST(DeriveOutputPath, ReplacesTheTextAfterTheLastDot) {
  struct Case {
    const char* workbook;
    std::optional<std::string> output;
  } const cases[] = {
      {"/home/clerk/inv.2015.xlsx", "/home/clerk/inv.2015.xml"},
      {"/home/clerk/data.old/invoices", "/home/clerk/data.xml"},  // the dot of a folder name
      {"/home/clerk/invoices", std::nullopt},                     // no dot: nothing suggested
      {".invoices", std::nullopt},                                // only a dot at position 0
      {"a.", "a.xml"},
      {"发票.xls", "发票.xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(tuvo::DeriveOutputPath(c.workbook), c.output) << c.workbook;
}

}  // namespace
