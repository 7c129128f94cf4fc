#include "engine/escaped_gbk.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/gbk.h"

namespace tuvo {
namespace {

// For each ASCII character, its entity (1 to 5 in kEntities), or 0 when it
// stands for itself.
constexpr std::string_view kEntities[] = {"", "&amp;", "&lt;", "&gt;", "&apos;", "&quot;"};

constexpr std::array<std::uint8_t, 128> MakeEntityIndex() {
  std::array<std::uint8_t, 128> index{};
  index['&'] = 1;
  index['<'] = 2;
  index['>'] = 3;
  index['\''] = 4;
  index['"'] = 5;
  return index;
}
constexpr std::array<std::uint8_t, 128> kEntityIndex = MakeEntityIndex();

}  // namespace

void AppendEscapedGbk(std::u16string_view text, std::string& out) {
  // The bytes gather in a small buffer and reach `out` a few hundred at a
  // time: no room is zero-filled only to be overwritten, and no capacity is
  // checked per byte. A block of 42 units fills at most 252 bytes (6 for
  // &apos; or &quot;), so the buffer is checked once a block.
  constexpr std::size_t kBlock = 42;
  char buffer[kBlock * 6];
  const char16_t* unit = text.data();
  const char16_t* const end = unit + text.size();
  while (unit != end) {
    const char16_t* const block_end =
        end - unit > static_cast<std::ptrdiff_t>(kBlock) ? unit + kBlock : end;
    char* p = buffer;
    for (; unit != block_end; ++unit) {
      const char16_t c = *unit;
      if (c < 0x80) {
        const std::uint8_t entity = kEntityIndex[c];
        if (entity == 0) {
          *p++ = static_cast<char>(c);
        } else {
          std::memcpy(p, kEntities[entity].data(), kEntities[entity].size());
          p += kEntities[entity].size();
        }
        continue;
      }
      const std::uint16_t code = GbkCode(c);
      if (code == 0) {
        *p++ = '?';
      } else if (code < 0x100) {
        *p++ = static_cast<char>(code);
      } else {
        *p++ = static_cast<char>(code >> 8);
        *p++ = static_cast<char>(code & 0xFF);
      }
    }
    out.append(buffer, static_cast<std::size_t>(p - buffer));
  }
}

}  // namespace tuvo
