/*
 * Checks the step that picks a cell's text by its format kind, where date and currency fall back
 * to number text if the value does not fit, and the -1 and 0 written for booleans.
 */
#include <gtest/gtest.h>

#include <string>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

std::string CellText(double value, NumberFormatKind kind, bool date1904 = false) {
  std::u16string text;
  AppendNumericCellText(value, kind, date1904, text);
  return std::string(text.begin(), text.end());  // ASCII only
}

TEST(CellValueText, EachKindHasItsText) {
  EXPECT_EQ(CellText(42005.5, NumberFormatKind::kNumber), "42005.5");
  EXPECT_EQ(CellText(42005.5, NumberFormatKind::kDate), "2015/1/1 12:00:00");
  EXPECT_EQ(CellText(40543, NumberFormatKind::kDate, true), "2015/1/1");
  EXPECT_EQ(CellText(1.12345, NumberFormatKind::kCurrency), "1.1235");
  EXPECT_EQ(CellText(1.12345, NumberFormatKind::kNumber), "1.12345");
}

// A value the date or currency type cannot hold is handed over as the plain
// number it is.
TEST(CellValueText, OutOfRangeValuesFallBackToNumbers) {
  EXPECT_EQ(CellText(2958466, NumberFormatKind::kDate), "2958466");
  EXPECT_EQ(CellText(-700000.5, NumberFormatKind::kDate), "-700000.5");
  // In the 1904 system this serial stands for day 2958465 + 1462 = 2959927, past the last date
  // 2958465.
  EXPECT_EQ(CellText(2958465, NumberFormatKind::kDate, true), "2958465");
  EXPECT_EQ(CellText(1e20, NumberFormatKind::kCurrency), "1E+20");
}

TEST(CellValueText, Booleans) {
  // The text starts non-empty to show that both calls append instead of replacing what is there.
  std::u16string text = u"[";
  AppendBooleanText(true, text);
  text += u',';
  AppendBooleanText(false, text);
  EXPECT_EQ(text, u"[-1,0");
}

}  // namespace
}  // namespace tuvo::cell_text
