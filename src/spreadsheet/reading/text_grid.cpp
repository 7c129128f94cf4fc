/*
 * Keeps a sheet's cells in sparse tables keyed by row and column, and serves them through a sheet
 * object that shares the grid read-only. Setting a cell also widens the used range, so the range
 * is ready without a scan of the cells. The sheet also shares a closed flag, which it looks at on
 * every call: once the flag is true, reads fail although the grid is still in memory.
 */
#include "spreadsheet/reading/text_grid.h"

#include <utility>

#include "engine/cell_name.h"
#include "spreadsheet/reading/read_failure.h"

namespace tuvo {

// An empty text still counts towards the used range but takes no entry in cells_, since Text gives
// the same empty result for a missing key.
void TextGrid::Set(std::int32_t row, std::int32_t column, std::u16string text, bool number) {
  used_.AddCell(row, column, true, false);
  if (number) numbers_.insert(Key(row, column));
  if (!text.empty()) cells_[Key(row, column)] = std::move(text);
}

void TextGrid::SetStyled(std::int32_t row, std::int32_t column, std::int32_t last_row,
                         std::int32_t last_column) {
  used_.AddCells(row, column, last_row, last_column);
}

// The error value is kept apart from the texts, so that a read can fail with it instead of
// returning it as cell text.
void TextGrid::SetError(std::int32_t row, std::int32_t column, std::string value) {
  used_.AddCell(row, column, true, false);
  errors_[Key(row, column)] = std::move(value);
}

const std::string* TextGrid::Error(std::int32_t row, std::int32_t column) const {
  const auto found = errors_.find(Key(row, column));
  return found == errors_.end() ? nullptr : &found->second;
}

// The empty string is static because the result is a reference, which must outlive this call when
// the cell has no entry.
const std::u16string& TextGrid::Text(std::int32_t row, std::int32_t column) const {
  static const std::u16string kEmpty;
  const auto found = cells_.find(Key(row, column));
  return found == cells_.end() ? kEmpty : found->second;
}

TextGridSheet::TextGridSheet(std::shared_ptr<const TextGrid> grid, std::string name,
                             std::string file, std::shared_ptr<const bool> closed)
    : grid_(std::move(grid)),
      name_(std::move(name)),
      file_(std::move(file)),
      closed_(std::move(closed)) {}

void TextGridSheet::CheckOpen(const char* call) const {
  if (*closed_) {
    throw SpreadsheetError(SpreadsheetFailure::kCallFailed,
                           file_ + ": " + call + " was called after the workbook was closed");
  }
}

std::int32_t TextGridSheet::UsedRangeRowCount() {
  CheckOpen("UsedRangeRowCount");
  return grid_->used().RowCount();
}

// Gives a column number, not a width: a range covering columns C to E gives 5, not 3.
std::int32_t TextGridSheet::UsedRangeLastColumn() {
  CheckOpen("UsedRangeLastColumn");
  return grid_->used().last_column;
}

bool TextGridSheet::HoldsNumber(std::int32_t row, std::int32_t column) {
  CheckOpen("HoldsNumber");
  return grid_->HoldsNumber(row, column);
}

// Checks run from the workbook to the cell: closed, then position, then error value. An error wins
// over any text stored for the same cell, and `text` is assigned only after all checks pass, so a
// failed read leaves the caller's string as it was. A cell never set yields an empty text, not a
// failure.
void TextGridSheet::ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) {
  CheckOpen("ReadCellText");
  if (row < 1 || column < 1) {
    throw SpreadsheetError(SpreadsheetFailure::kCallFailed,
                           file_ + ": cell " + CellName(row, column) + " is outside the sheet");
  }
  if (const std::string* error = grid_->Error(row, column)) {
    throw SpreadsheetError(SpreadsheetFailure::kCellValue,
                           reading::CellPrefix(file_, name_, row, column) +
                               "the cell holds the error value " + *error + ", which has no text",
                           FileFinding::kNone, *error);
  }
  text = grid_->Text(row, column);
}

}  // namespace tuvo
