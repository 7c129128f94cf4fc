// The used range of a sheet as Excel reckons it when it opens the file, the
// one rule every reader feeds: a cell counts when it holds a value (a
// formula's included) or carries a cell style other than the default one;
// an empty cell without a style of its own does not, however the file spells
// it (an .xlsx <c/>, an .ods cell of the table's default style, an XML
// Spreadsheet 2003 <Cell/> of the Default style). Rows whose own record
// formats every cell of the row (.xlsx customFormat, .xls fGhostDirty) count
// as well, with no column; row styles that only set a height (.ods table-row
// styles) are not cell styles and do not.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tuvo {

struct UsedRange {
  // Rows and columns from 1; all 0 while nothing counts. The columns are
  // those of the cells that count (formatted rows span no column).
  std::int32_t first_row = 0;
  std::int32_t last_row = 0;
  std::int32_t first_column = 0;
  std::int32_t last_column = 0;

  // Whether a cell counts for the used range.
  static constexpr bool Counts(bool holds_value, bool own_style) {
    return holds_value || own_style;
  }

  // Adds cell (row, column) when it counts.
  void AddCell(std::int32_t row, std::int32_t column, bool holds_value, bool own_style) {
    if (Counts(holds_value, own_style)) AddCells(row, column, row, column);
  }

  // Adds the block of cells that count from (row, column) to (last_row_of_block,
  // last_column_of_block), as a repeat sets them.
  void AddCells(std::int32_t row, std::int32_t column, std::int32_t block_last_row,
                std::int32_t block_last_column) {
    AddRows(row, block_last_row);
    first_column = first_column == 0 ? column : std::min(first_column, column);
    last_column = std::max(last_column, block_last_column);
  }

  // Adds a row whose own record formats all its cells.
  void AddFormattedRow(std::int32_t row) { AddRows(row, row); }

  // Rows of the used range, from its first row to its last: what Excel's
  // UsedRange.Rows.Count gives; 0 for an empty sheet.
  std::int32_t RowCount() const { return last_row == 0 ? 0 : last_row - first_row + 1; }

 private:
  void AddRows(std::int32_t row, std::int32_t block_last_row) {
    first_row = first_row == 0 ? row : std::min(first_row, row);
    last_row = std::max(last_row, block_last_row);
  }
};

}  // namespace tuvo
