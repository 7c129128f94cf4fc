// A position in a sheet's kept rows (row_log.h) that finds the row a cell
// read asks for: forward from the row it holds, from the top for a row it
// has passed. The rows passed on the way are not decoded, so a cursor that
// reads only every fourth thousand rows costs little more than those rows.
#pragma once

#include <cstdint>

#include "spreadsheet/xlsx/row_log.h"
#include "spreadsheet/xlsx/sheet_row.h"

namespace tuvo::xlsx {

class KeptRowsCursor {
 public:
  explicit KeptRowsCursor(const RowLog& rows) : reader_(rows) {}

  // The record of cell (row, column) in the kept rows; null for an empty
  // cell. Kept rows that end in a failure raise it when reading reaches it,
  // and again on the next call (never passing for an empty sheet).
  const CellRecord* FindCell(std::int32_t row, std::int32_t column) {
    MoveTo(row);
    if (!row_valid_ || row_.number() != row) return nullptr;
    return row_.Find(column);
  }
  // The row the last cell found lies in.
  const SheetRow& row() const { return row_; }

 private:
  // Leaves row_ holding `row` when the sheet has it (else the first row
  // after it, or nothing at the end).
  void MoveTo(std::int32_t row) {
    if (rewind_ || row <= floor_) {
      reader_.Rewind();
      rewind_ = false;
      floor_ = 0;
      row_valid_ = false;
      at_end_ = false;
    }
    if (at_end_ || (row_valid_ && row_.number() >= row)) return;
    if (row_valid_) floor_ = row_.number();
    row_valid_ = false;
    try {
      std::int32_t next = 0;
      while (reader_.Peek(next) && next < row) {
        floor_ = next;
        reader_.Pass();
      }
      row_valid_ = reader_.Next(row_);
    } catch (...) {
      rewind_ = true;
      row_valid_ = false;
      throw;
    }
    if (!row_valid_) at_end_ = true;
  }

  RowLog::Reader reader_;
  SheetRow row_;
  bool rewind_ = true;      // the kept rows are read from the top next
  bool row_valid_ = false;  // row_ holds a row of the sheet
  bool at_end_ = false;     // the kept rows have all been passed
  std::int32_t floor_ = 0;  // every row up to this one lies behind the cursor
};

}  // namespace tuvo::xlsx
