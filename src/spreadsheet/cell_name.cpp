// "A1"-style names of cells, for messages: column letters A..Z, AA..ZZ, AAA..
// followed by the row number, both counted from 1 ("C7", "AA10",
// "XFD1048576"). A row or column below 1 cannot be named that way and is
// written as "R<row>C<column>".
#include <charconv>
#include <cstdint>
#include <string>

#include "spreadsheet/cell_text.h"

namespace tuvo::cell_text {

std::string CellName(std::int32_t row, std::int32_t column) {
  char text[32];
  char* p = text;
  if (row < 1 || column < 1) {
    *p++ = 'R';
    p = std::to_chars(p, text + sizeof text, row).ptr;
    *p++ = 'C';
    p = std::to_chars(p, text + sizeof text, column).ptr;
    return std::string(text, p);
  }
  char letters[8];
  int count = 0;
  for (std::int64_t rest = column; rest > 0; rest = (rest - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (rest - 1) % 26);
  }
  while (count > 0) *p++ = letters[--count];
  p = std::to_chars(p, text + sizeof text, row).ptr;
  return std::string(text, p);
}

}  // namespace tuvo::cell_text
