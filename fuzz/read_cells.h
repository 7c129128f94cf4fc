// What the fuzz targets do with a sheet that opened: read the text of every
// cell in a corner of it, as a conversion would.
#pragma once

#include <cstdint>
#include <string>

#include "engine/spreadsheet_port.h"

namespace tuvo::fuzz {

// Reads cells (1, 1) to (rows, columns); a cell whose value cannot be turned
// into text (an error value) is passed over, as the readers raise it for that
// cell alone.
inline void ReadCells(Worksheet& sheet, std::int32_t rows, std::int32_t columns) {
  std::u16string text;
  for (std::int32_t row = 1; row <= rows; ++row) {
    for (std::int32_t column = 1; column <= columns; ++column) {
      try {
        sheet.ReadCellText(row, column, text);
      } catch (const SpreadsheetError&) {
      }
    }
  }
}

}  // namespace tuvo::fuzz
