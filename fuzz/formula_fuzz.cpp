// The formula evaluator on any text: it computes a value or raises
// Unsupported, never anything else, over a small sheet of every kind of
// value (and ranges of up to a million cells, read as empty past it).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spreadsheet/formula/formula.h"

namespace {

using tuvo::formula::Value;

class Sheet : public tuvo::formula::CellSource {
 public:
  Value Cell(std::string_view sheet, std::int32_t row, std::int32_t column) override {
    if (!sheet.empty() && sheet != "Sheet2") throw tuvo::formula::Unsupported("no such sheet");
    if (row > 3 || column > 3) return {};
    switch ((row * 3 + column) % 5) {
      case 0:
        return Value::Number(row * 1.5 - column);
      case 1:
        return Value::Text(row == 1 ? "12" : "abc");
      case 2:
        return Value::Boolean(column == 2);
      case 3:
        return Value::Error("#N/A");
      default:
        return {};
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sheet sheet;
  try {
    tuvo::formula::Evaluate(std::string_view(reinterpret_cast<const char*>(data), size), sheet);
  } catch (const tuvo::formula::Unsupported&) {
  }
  return 0;
}
