/*
 * Checks that CellName writes a one-based column as letters without a zero digit, so 26 is Z, 27
 * is AA and 703 is AAA, and turns to the R0C1 form when row or column is below 1.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

TEST(CellName, ColumnLettersAndRow) {
  const struct {
    std::int32_t row, column;
    const char* name;
  } cases[] = {
      {1, 1, "A1"},       {7, 3, "C7"},
      {1, 26, "Z1"},      {10, 27, "AA10"},
      {1, 52, "AZ1"},     {1, 702, "ZZ1"},
      {1, 703, "AAA1"},   {1048576, 16384, "XFD1048576"},
      {1, 16385, "XFE1"}, {2147483647, 2147483647, "FXSHRXW2147483647"},
      {0, 1, "R0C1"},     {5, -2, "R5C-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CellName(c.row, c.column), c.name) << c.name;
}

}  // namespace
}  // namespace tuvo::cell_text
