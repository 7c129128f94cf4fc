// "A1"-style names of cells, for messages: column letters A..Z, AA..ZZ, AAA..
// followed by the row number, both counted from 1 ("C7", "AA10",
// "XFD1048576"). A row or column below 1 cannot be named that way and is
// written as "R<row>C<column>".
#include <cstdint>
#include <string>

#include "spreadsheet/cell_text.h"
#include "spreadsheet/decimal_digits.h"

namespace tuvo::cell_text {
namespace {

char* WriteSigned(char* p, std::int32_t value) {
  if (value < 0) *p++ = '-';
  const std::int64_t wide = value;
  return WriteDecimal(p, static_cast<std::uint64_t>(wide < 0 ? -wide : wide));
}

}  // namespace

std::string CellName(std::int32_t row, std::int32_t column) {
  char text[32];
  char* p = text;
  if (row < 1 || column < 1) {
    *p++ = 'R';
    p = WriteSigned(p, row);
    *p++ = 'C';
    p = WriteSigned(p, column);
    return std::string(text, p);
  }
  char letters[8];
  int count = 0;
  for (std::int64_t rest = column; rest > 0; rest = (rest - 1) / 26) {
    letters[count++] = static_cast<char>('A' + (rest - 1) % 26);
  }
  while (count > 0) *p++ = letters[--count];
  p = WriteDecimal(p, static_cast<std::uint64_t>(row));
  return std::string(text, p);
}

}  // namespace tuvo::cell_text
