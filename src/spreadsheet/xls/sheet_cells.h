// The cells of one worksheet substream, indexed compactly: for every cell that
// holds a value, its position and the offset of the record that holds it
// (8 bytes a cell; the records stay in the workbook stream and are decoded
// when the cell is read). The used range's rows are derived from the cell
// records, never from DIMENSIONS: cells with a value or formula, BLANK and
// MULBLANK cells with a format of their own (an XF other than the default cell
// XF 15), and rows whose ROW record carries row formatting (fGhostDirty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {

class SheetCells {
 public:
  // Indexes the substream whose BOF record is at `bof_offset` in `stream`.
  // `where` names the file and sheet in descriptions. Raises kNotAWorksheet
  // for a chart, macro or dialog sheet and kCorrupt for damaged records.
  SheetCells(std::span<const std::uint8_t> stream, std::size_t bof_offset, BiffVersion version,
             std::string where);

  // Rows of the used range: last used row - first used row + 1; 0 when empty.
  std::int32_t UsedRowCount() const;

  // Appends the text of cell (row, column), both from 0, to `out` (nothing
  // for an empty cell). Raises kCellValue for an error value or a formula
  // without a usable result, kCorrupt for a damaged cell record.
  void AppendCellText(std::uint32_t row, std::uint32_t column, const WorkbookGlobals& globals,
                      const CodePage& code_page, std::u16string& out) const;

  std::size_t cell_count() const { return cells_.size(); }

 private:
  struct Cell {
    std::uint32_t key;     // row << 16 | column
    std::uint32_t offset;  // of the cell's record in the stream
  };

  void Index();
  void Add(std::uint32_t row, std::uint32_t column, std::size_t offset);
  void UseRow(std::uint32_t row);

  std::span<const std::uint8_t> stream_;
  std::size_t bof_offset_;
  BiffVersion version_;
  std::string where_;
  std::vector<Cell> cells_;
  // Where the last lookup ended: cells are read row by row, column by column,
  // so the next one wanted is usually at or just after it.
  mutable std::size_t cursor_ = 0;
  std::int64_t first_row_ = -1;
  std::int64_t last_row_ = -1;
};

}  // namespace tuvo::xls
