#include "engine/escaped_gbk.h"

#include <cstring>

#include "engine/gbk.h"

namespace tuvo {

void AppendEscapedGbk(std::u16string_view text, std::string& out) {
  // The bytes gather in a small buffer and reach `out` a few hundred at a
  // time: no room is zero-filled only to be overwritten, and no capacity is
  // checked per byte.
  char buffer[256];
  std::size_t n = 0;
  for (const char16_t unit : text) {
    if (n > sizeof buffer - 8) {  // room for the longest entity
      out.append(buffer, n);
      n = 0;
    }
    if (unit < 0x80) {
      std::string_view entity;
      switch (unit) {
        case u'&':
          entity = "&amp;";
          break;
        case u'<':
          entity = "&lt;";
          break;
        case u'>':
          entity = "&gt;";
          break;
        case u'\'':
          entity = "&apos;";
          break;
        case u'"':
          entity = "&quot;";
          break;
        default:
          buffer[n++] = static_cast<char>(unit);
          continue;
      }
      std::memcpy(buffer + n, entity.data(), entity.size());
      n += entity.size();
      continue;
    }
    const std::uint16_t code = GbkCode(unit);
    if (code == 0) {
      buffer[n++] = '?';
    } else if (code < 0x100) {
      buffer[n++] = static_cast<char>(code);
    } else {
      buffer[n++] = static_cast<char>(code >> 8);
      buffer[n++] = static_cast<char>(code & 0xFF);
    }
  }
  out.append(buffer, n);
}

}  // namespace tuvo
