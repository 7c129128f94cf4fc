// Any text: when AppendDecimalNumberText takes it as a plain decimal, it
// gives the text AppendNumberText gives for the double nearest to it.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "spreadsheet/cell_text/cell_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::u16string direct;
  if (!tuvo::cell_text::AppendDecimalNumberText(text, direct)) {
    if (!direct.empty()) std::abort();
    return 0;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) std::abort();
  std::u16string through_double;
  tuvo::cell_text::AppendNumberText(value, through_double);
  if (direct != through_double) std::abort();
  return 0;
}
