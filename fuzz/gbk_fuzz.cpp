// Any sequence of UTF-16 code units converts, with at most two bytes each.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::string bytes = tuvo::ToGbk(text);
  if (bytes.size() < text.size() || bytes.size() > 2 * text.size()) std::abort();
  return 0;
}
