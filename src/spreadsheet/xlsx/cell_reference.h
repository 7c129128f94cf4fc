// Cell references in A1 style ("B7", "XFD1048576") and row numbers, checked
// against the limits of a sheet.
#pragma once

#include <cstdint>
#include <string_view>

#include "spreadsheet/reading/workbook_limits.h"

namespace tuvo::xlsx {

enum class ReferenceStatus {
  kOk,
  kMalformed,    // not letters followed by digits
  kBeyondSheet,  // past XFD or row 1048576
};

// Parses a row number (the r attribute of <row>). Inline: every cell of a
// sheet passes through here.
inline ReferenceStatus ParseRowNumber(std::string_view text, std::int32_t& row) {
  if (text.empty()) return ReferenceStatus::kMalformed;
  std::int64_t value = 0;
  for (const char c : text) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
    if (digit > 9) return ReferenceStatus::kMalformed;
    value = value * 10 + digit;
    if (value > kMaxRows) return ReferenceStatus::kBeyondSheet;
  }
  if (value == 0) return ReferenceStatus::kMalformed;
  row = static_cast<std::int32_t>(value);
  return ReferenceStatus::kOk;
}

// Parses "B7" (column letters in either case, then the row). Row and column from 1.
inline ReferenceStatus ParseCellReference(std::string_view text, std::int32_t& row,
                                          std::int32_t& column) {
  std::size_t i = 0;
  std::int64_t col = 0;
  bool beyond = false;
  for (; i < text.size(); ++i) {
    // Setting bit 5 folds A-Z onto a-z and moves no other byte into a-z.
    const unsigned letter = static_cast<unsigned>(static_cast<unsigned char>(text[i]) | 0x20) - 'a';
    if (letter > 25) break;
    if (!beyond) {
      col = col * 26 + letter + 1;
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
