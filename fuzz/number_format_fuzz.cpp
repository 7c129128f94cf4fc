// Fuzz target: number format codes of any shape are classified without fault,
// and the text of any double under the resulting kind is well formed.
// Input: one byte of format id, then the format code; the first eight bytes of
// the code double as the cell's value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "spreadsheet/cell_text/cell_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tuvo::cell_text;
  if (size < 1) return 0;
  const int format_id = data[0];
  const std::string_view code(reinterpret_cast<const char*>(data + 1), size - 1);
  const NumberFormatKind kind = ClassifyNumberFormat(format_id, code);
  if (kind != NumberFormatKind::kNumber && kind != NumberFormatKind::kDate &&
      kind != NumberFormatKind::kCurrency) {
    __builtin_trap();
  }
  if (code.size() >= sizeof(double)) {
    double value = 0;
    std::memcpy(&value, code.data(), sizeof value);
    std::u16string text;
    AppendNumericCellText(value, kind, (format_id & 1) != 0, text);
    if (text.empty() || text.size() > 32) __builtin_trap();
    for (const char16_t c : text) {
      if (c < u' ' || c > u'~') __builtin_trap();
    }
  }
  return 0;
}
