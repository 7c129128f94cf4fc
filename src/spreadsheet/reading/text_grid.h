// A worksheet whose cells' texts were all made when it was opened, for the
// readers that take a sheet in one pass before the run reads it (.ods, XML
// Spreadsheet 2003): memory grows with the texts, not with empty cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/used_range.h"

namespace tuvo {

// The longest text one cell may hold, in UTF-8 bytes: Excel's own limit is
// 32,767 characters (at most 128 KiB); a reader refuses a longer text before
// it takes the memory.
inline constexpr std::size_t kMaxCellTextBytes = 1u << 20;

// What a cell held in a TextGrid costs beside its text (the map's node and
// bucket, and the string's own allocation): the unit in which the readers
// budget cells they make without the file spelling each one out.
inline constexpr std::size_t kGridCellCost = 96;

class TextGrid {
 public:
  // Sets the text of cell (row, column), both from 1, a cell that holds a
  // value (`number`: a numeric one) and so counts for the used range, even
  // with an empty text.
  void Set(std::int32_t row, std::int32_t column, std::u16string text, bool number = false);
  // Adds empty cells with a cell style of their own, (row, column) to
  // (last_row, last_column), to the used range.
  void SetStyled(std::int32_t row, std::int32_t column, std::int32_t last_row,
                 std::int32_t last_column);
  // Marks cell (row, column) as holding the error value `value` ("#N/A"):
  // reading it raises kCellValue.
  void SetError(std::int32_t row, std::int32_t column, std::string value);
  // The error value of cell (row, column), or nullptr.
  const std::string* Error(std::int32_t row, std::int32_t column) const;
  // True when cell (row, column) holds a number.
  bool HoldsNumber(std::int32_t row, std::int32_t column) const {
    return numbers_.count(Key(row, column)) != 0;
  }
  // The cells that count for the used range (reading/used_range.h).
  const UsedRange& used() const { return used_; }
  // The text of cell (row, column); empty when the cell is.
  const std::u16string& Text(std::int32_t row, std::int32_t column) const;

 private:
  static std::uint64_t Key(std::int32_t row, std::int32_t column) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32 |
           static_cast<std::uint32_t>(column);
  }
  std::unordered_map<std::uint64_t, std::u16string> cells_;
  std::unordered_map<std::uint64_t, std::string> errors_;
  std::unordered_set<std::uint64_t> numbers_;
  UsedRange used_;
};

// The active sheet of a workbook read as a TextGrid. `closed` is shared with
// the workbook: once set, every call fails as calls after Close do.
class TextGridSheet : public Worksheet {
 public:
  TextGridSheet(std::shared_ptr<const TextGrid> grid, std::string name, std::string file,
                std::shared_ptr<const bool> closed);
  std::string Name() const override { return name_; }
  std::int32_t UsedRangeRowCount() override;
  std::int32_t UsedRangeLastColumn() override;
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override;
  bool HoldsNumber(std::int32_t row, std::int32_t column) override;

 private:
  void CheckOpen(const char* call) const;

  std::shared_ptr<const TextGrid> grid_;
  std::string name_;
  std::string file_;
  std::shared_ptr<const bool> closed_;
};

}  // namespace tuvo
