/*
 * Builds column letters from last to first, without a zero digit: 28 gives B, leaves 1, which
 * gives A: "AB".
 */
#include "engine/cell_name.h"

namespace tuvo {

std::string CellName(std::int32_t row, std::int32_t column) {
  if (row < 1 || column < 1) return "R" + std::to_string(row) + "C" + std::to_string(column);
  std::string letters;
  for (std::int64_t rest = column; rest > 0; rest = (rest - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
  }
  return letters + std::to_string(row);
}

}  // namespace tuvo
