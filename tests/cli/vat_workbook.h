// VAT invoice workbooks for the command line's tests, written with
// libxlsxwriter: the title and header, and rows filled by the test.
#pragma once

#include <string>

#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"

namespace tuvo::testing {

// Writes a VAT invoice workbook: title, header, then `fill` writes the rows.
template <typename Fill>
inline void WriteVatWorkbook(const std::string& path, Fill fill) {
  const tuvo::testing::SheetTemplate& layout = tuvo::testing::VatSheet();
  tuvo::testing::WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("发票");
  worksheet_write_string(sheet, 0, 0, tuvo::testing::ToUtf8(layout.title).c_str(), nullptr);
  for (int c = 1; c <= layout.columns(); ++c) {
    worksheet_write_string(sheet, 3, static_cast<lxw_col_t>(c - 1),
                           tuvo::testing::ToUtf8(layout.headers[c - 1]).c_str(), nullptr);
  }
  const auto text = [&](int row, int column, const char* value) {
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                           static_cast<lxw_col_t>(column - 1), value, nullptr);
  };
  const auto number = [&](int row, int column, double value) {
    worksheet_write_number(sheet, static_cast<lxw_row_t>(row - 1),
                           static_cast<lxw_col_t>(column - 1), value, nullptr);
  };
  fill(text, number);
  writer.Close();
}

// Columns 1-3 and 13-16 of a sound invoice row.
template <typename Text, typename Number>
inline void SoundInvoice(Text& text, Number& number, int row, const char* name) {
  text(row, 1, std::to_string(row).c_str());
  text(row, 2, name);
  text(row, 3, "91350100M000100Y43");
  text(row, 10, "茶叶");
  number(row, 13, 2.5);
  number(row, 14, 4);
  number(row, 15, 10);
  number(row, 16, 0.13);
}

}  // namespace tuvo::testing
