#include "engine/gbk.h"

#include <cstdint>

namespace tuvo {
namespace {

#include "engine/gbk_table.inc"

// The narrow code of one UTF-16 code unit; 0 when code page 936 has none.
inline std::uint16_t NarrowCode(char16_t unit) {
  const unsigned hi = static_cast<unsigned>(unit) >> 8;
  return kGbkPages[kGbkPageIndex[hi]][static_cast<unsigned>(unit) & 0xFF];
}

}  // namespace

std::uint16_t GbkCode(char16_t unit) { return NarrowCode(unit); }

void AppendGbk(std::u16string_view text, std::string& out) {
  const std::size_t start = out.size();
  // At most two bytes per code unit; shrink to what was written.
  out.resize(start + 2 * text.size());
  char* p = out.data() + start;
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      *p++ = static_cast<char>(unit);
      continue;
    }
    const std::uint16_t code = NarrowCode(unit);
    if (code == 0) {
      *p++ = '?';
    } else if (code < 0x100) {
      *p++ = static_cast<char>(code);
    } else {
      *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string ToGbk(std::u16string_view text) {
  std::string out;
  AppendGbk(text, out);
  return out;
}

}  // namespace tuvo
