// The cells of one worksheet substream. Opening walks its records once to
// check them and find the used range; the records stay in the workbook stream
// and are decoded when a cell is read. When the cell records come in row and
// column order (as every known writer puts them), cells are read through a
// cursor that collects one row's records at a time, so nothing is kept per
// cell; otherwise every cell with a value is indexed (8 bytes a cell). The
// used range's rows are derived from the cell records, never from DIMENSIONS:
// cells with a value or formula, BLANK and MULBLANK cells with a format of
// their own (an XF other than the default cell XF 15), and rows whose ROW
// record carries row formatting (fGhostDirty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/reading/used_range.h"
#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {

class SheetCells {
 public:
  // How cells are found: through the row cursor when the records are in
  // order, or always through the index (which gives the same cells; tests
  // compare the two).
  enum class Lookup { kCursorWhenOrdered, kIndex };

  // Walks the substream whose BOF record is at `bof_offset` in `stream`.
  // `where` names the file and sheet in descriptions. Raises kNotAWorksheet
  // for a chart, macro or dialog sheet and kCorrupt for damaged records.
  SheetCells(std::span<const std::uint8_t> stream, std::size_t bof_offset, BiffVersion version,
             std::string where, Lookup lookup = Lookup::kCursorWhenOrdered);

  // Rows of the used range: last used row - first used row + 1; 0 when empty.
  std::int32_t UsedRowCount() const;
  // The used range (reading/used_range.h), rows and columns from 1.
  const UsedRange& used() const { return used_; }

  // Appends the text of cell (row, column), both from 0, to `out` (nothing
  // for an empty cell). Raises kCellValue for an error value or a formula
  // without a usable result, kCorrupt for a damaged cell record.
  void AppendCellText(std::uint32_t row, std::uint32_t column, const WorkbookGlobals& globals,
                      const CodePage& code_page, std::u16string& out);

  // True when cell (row, column), both from 0, holds a number: a NUMBER, RK or
  // MULRK record, or a formula whose cached result is a number.
  bool HoldsNumber(std::uint32_t row, std::uint32_t column);

  // Whether the cell records came in order (and are read through the cursor).
  bool ordered() const { return ordered_; }

 private:
  struct Cell {
    std::uint32_t key;     // row << 16 | column
    std::uint32_t offset;  // of the cell's record in the stream
  };

  // Walks the records: checks them, finds the used rows and whether the cell
  // records are in order. With `index`, also collects every cell into cells_.
  void Walk(bool index);
  void Add(std::uint32_t row, std::uint32_t column, std::size_t offset);
  // Adds cells first..last of `row` (all from 0) to the used range.
  void Use(std::uint32_t row, std::uint32_t first, std::uint32_t last);
  // The offset of the record holding cell (row, column), or SIZE_MAX.
  std::size_t Find(std::uint32_t row, std::uint32_t column);
  // Collects the records of `row` into row_cells_ (the cursor moves on).
  void CollectRow(std::uint32_t row);

  std::span<const std::uint8_t> stream_;
  std::size_t bof_offset_;
  BiffVersion version_;
  std::string where_;
  bool ordered_ = true;
  std::uint64_t cell_count_ = 0;  // cells the cell records hold, counted by a walk
  std::size_t first_record_ = 0;  // the record after the BOF

  // Unordered records: every cell, sorted by key; where the last lookup ended.
  std::vector<Cell> cells_;
  std::size_t cursor_ = 0;

  // Ordered records: the cells of one row, by column, and where the records
  // of the rows after it begin.
  std::int64_t row_ = -1;
  std::vector<Cell> row_cells_;  // key: the column
  std::size_t row_cursor_ = 0;   // in row_cells_, where the last lookup ended
  std::size_t next_record_ = 0;
  int next_depth_ = 1;  // charts embedded in the sheet nest BOF..EOF blocks
  UsedRange used_;
};

}  // namespace tuvo::xls
