/*
 * Turns A1-style text into 1-based row and column numbers, reading the letters in base 26 and the
 * rest through the row parser; the outputs are written only on success.
 */
#include "spreadsheet/xlsx/cell_reference.h"

namespace tuvo::xlsx {

ReferenceStatus ParseRowNumber(std::string_view text, std::int32_t& row) {
  if (text.empty()) return ReferenceStatus::kMalformed;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return ReferenceStatus::kMalformed;
    value = value * 10 + (c - '0');
    // Tested after every digit, so a long run of digits cannot overflow. What follows is not
    // looked at: "9999999x" is beyond the sheet, not malformed.
    if (value > kMaxRows) return ReferenceStatus::kBeyondSheet;
  }
  if (value == 0) return ReferenceStatus::kMalformed;
  row = static_cast<std::int32_t>(value);
  return ReferenceStatus::kOk;
}

ReferenceStatus ParseCellReference(std::string_view text, std::int32_t& row, std::int32_t& column) {
  std::size_t i = 0;
  std::int64_t col = 0;
  bool beyond = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    if (!beyond) {
      // The letters count from 1 to 26 with no zero: "AB" gives 1 * 26 + 2 = 28.
      col = col * 26 + (c - 'A' + 1);
      if (col > kMaxColumns) beyond = true;
    }
  }
  if (i == 0 || i == text.size()) return ReferenceStatus::kMalformed;
  std::int32_t r = 0;
  const ReferenceStatus status = ParseRowNumber(text.substr(i), r);
  if (status == ReferenceStatus::kMalformed) return status;
  if (beyond || status == ReferenceStatus::kBeyondSheet) return ReferenceStatus::kBeyondSheet;
  row = r;
  column = static_cast<std::int32_t>(col);
  return ReferenceStatus::kOk;
}

}  // namespace tuvo::xlsx
