// Writing unsigned integers as decimal digits into a caller's buffer, for the
// cell-text conversions (no locale, no allocation).
#pragma once

#include <cstdint>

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

}  // namespace tuvo::cell_text
