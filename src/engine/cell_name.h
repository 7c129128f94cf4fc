// "A1"-style names of cells, for messages: column letters A..Z, AA..ZZ, AAA..
// followed by the row number, both counted from 1 ("C7", "AA10",
// "XFD1048576"). A row or column below 1 cannot be named that way and is
// written as "R<row>C<column>".
#pragma once

#include <cstdint>
#include <string>

namespace tuvo {

std::string CellName(std::int32_t row, std::int32_t column);

}  // namespace tuvo
