// Writing unsigned integers as decimal digits into a caller's buffer, for the
// cell-text conversions (no locale, no allocation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tuvo::cell_text {

// Writes `value` in decimal at `p` (at most 20 characters) and returns the
// position after the last digit.
inline char* WriteDecimal(char* p, std::uint64_t value) {
  char reversed[20];
  unsigned count = 0;
  do {
    reversed[count++ % 20] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *p++ = reversed[--count % 20];
  return p;
}

// Appends the ASCII text [begin, end) (at most 64 characters) to `out` in
// one piece. (Appending a range of char to a u16string would build a
// temporary string for it first.)
inline void AppendAscii(const char* begin, const char* end, std::u16string& out) {
  char16_t wide[64];
  std::size_t n = 0;
  for (const char* p = begin; p != end && n < 64; ++p) wide[n++] = static_cast<char16_t>(*p);
  out.append(wide, n);
}

}  // namespace tuvo::cell_text
