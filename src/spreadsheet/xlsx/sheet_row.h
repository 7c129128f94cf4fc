// One row of a worksheet as the stream leaves it: each cell's kind, cell
// format and stored value, kept raw until the engine reads the cell. The
// buffers are reused from row to row, so reading allocates nothing per cell
// once they have grown to the widest row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::xlsx {

enum class CellKind : std::uint8_t {
  kEmpty,          // no value (possibly a style of its own)
  kNumber,         // raw: the <v> text
  kSharedString,   // raw: the index into the shared strings
  kString,         // text: an inline string or a formula's string result, decoded
  kBoolean,        // raw: "1" or "0"
  kError,          // raw: the error value, such as #N/A
  kIsoDate,        // raw: an ISO 8601 date (t="d")
  kNoCachedValue,  // raw: the text of a formula whose result was not stored: empty for
                   // an array formula; for a shared formula kSharedFormulaMark, its
                   // si, kSharedFormulaMark, then its text (empty in its later cells)
  kUnknownType,    // raw: the unknown t attribute
  kTooLong,        // a string longer than one item may be
};

// Marks the shared formulas among the formulas without a result.
inline constexpr char kSharedFormulaMark = '\x01';

struct CellRecord {
  CellKind kind = CellKind::kEmpty;
  std::uint32_t xf = 0;     // the s attribute: index into the cell formats
  std::uint32_t begin = 0;  // in raw or text, by kind
  std::uint32_t length = 0;
};

class SheetRow {
 public:
  std::int32_t number() const { return number_; }

  // The cell in `column` (from 1), or nullptr when it holds no value.
  const CellRecord* Find(std::int32_t column) const {
    if (column < 1 || static_cast<std::size_t>(column) > cells_.size()) return nullptr;
    const CellRecord& cell = cells_[static_cast<std::size_t>(column - 1)];
    return cell.kind == CellKind::kEmpty ? nullptr : &cell;
  }
  std::string_view Raw(const CellRecord& cell) const {
    return std::string_view(raw_).substr(cell.begin, cell.length);
  }
  std::u16string_view Text(const CellRecord& cell) const {
    return std::u16string_view(text_).substr(cell.begin, cell.length);
  }

  // Used while the stream fills the row.
  void Reset(std::int32_t number) {
    for (std::int32_t column : filled_) cells_[static_cast<std::size_t>(column - 1)] = CellRecord{};
    filled_.clear();
    raw_.clear();
    text_.clear();
    number_ = number;
  }
  void Set(std::int32_t column, const CellRecord& cell) {
    const auto index = static_cast<std::size_t>(column - 1);
    if (index >= cells_.size()) cells_.resize(index + 1);
    if (cell.kind == CellKind::kEmpty) return;
    if (cells_[index].kind == CellKind::kEmpty) filled_.push_back(column);
    cells_[index] = cell;
  }
  bool has_values() const { return !filled_.empty(); }
  // The columns holding a value, in the order they were set.
  const std::vector<std::int32_t>& filled() const { return filled_; }
  std::string& raw() { return raw_; }
  std::u16string& text() { return text_; }
  const std::string& raw() const { return raw_; }
  const std::u16string& text() const { return text_; }
  void set_number(std::int32_t number) { number_ = number; }

 private:
  std::int32_t number_ = 0;
  std::vector<CellRecord> cells_;     // by column - 1
  std::vector<std::int32_t> filled_;  // columns holding a value
  std::string raw_;
  std::u16string text_;
};

}  // namespace tuvo::xlsx
