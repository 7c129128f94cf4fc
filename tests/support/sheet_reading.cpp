/*
 * Turns workbook contents into plain strings that a test can compare. OpenActiveSheet hands out a
 * live sheet for reading cell by cell, while SheetCells opens, reads and closes a file in one
 * call. A failed read travels as a SpreadsheetError, which SheetCells turns into a line of its
 * list and FailureOf returns as a value.
 */
#include "support/sheet_reading.h"

#include <algorithm>

#include "engine/cell_name.h"
#include "engine/utf8.h"
#include "spreadsheet/file_spreadsheet.h"

namespace tuvo::testing {

// The leading :: is needed: a plain ToUtf8 would find this function first and call itself without
// end.
std::string ToUtf8(std::u16string_view text) { return ::tuvo::ToUtf8(text); }

std::string OpenSheet::Cell(std::int32_t row, std::int32_t column) {
  std::u16string text;
  sheet->ReadCellText(row, column, text);
  return ToUtf8(text);
}

OpenSheet OpenActiveSheet(const SpreadsheetFactory& factory, const std::string& path) {
  OpenSheet open;
  open.app = factory();
  open.book = open.app->Open(path);
  open.sheet = open.book->ActiveSheet();
  return open;
}

// An exception of another type passes through to the caller.
std::optional<SpreadsheetError> FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const SpreadsheetError& error) {
    return error;
  }
  return std::nullopt;
}

std::vector<std::string> SheetCells(const std::string& path, int columns,
                                    std::optional<std::int32_t> max_rows) {
  auto app = CreateFileSpreadsheet();
  auto book = app->Open(path);
  auto sheet = book->ActiveSheet();
  std::vector<std::string> cells{"sheet " + sheet->Name()};
  std::int32_t rows = sheet->UsedRangeRowCount();
  if (max_rows) {
    // With 10 used rows, a limit of 3 reads 3 rows and a limit of 20 reads 10.
    rows = std::min(rows, *max_rows);
  } else {
    cells.push_back("rows " + std::to_string(rows));
  }
  std::u16string text;
  for (std::int32_t row = 1; row <= rows; ++row) {
    for (std::int32_t column = 1; column <= columns; ++column) {
      // The try sits inside the loops, so an unreadable cell adds one failure line and reading
      // goes on with the next cell.
      try {
        sheet->ReadCellText(row, column, text);
        cells.push_back(CellName(row, column) + " " + ToUtf8(text));
      } catch (const SpreadsheetError& e) {
        cells.push_back(CellName(row, column) + " failure " +
                        std::to_string(static_cast<int>(e.code())));
      }
    }
  }
  book->Close();
  app->Quit();
  return cells;
}

}  // namespace tuvo::testing
