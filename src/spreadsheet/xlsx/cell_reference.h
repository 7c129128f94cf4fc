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

// Reads the column letters at the start of `text` (in either case) into
// `column` (from 1) and returns how many there are; `beyond` tells a column
// past XFD.
inline std::size_t ParseColumnLetters(std::string_view text, std::int64_t& column, bool& beyond) {
  std::size_t i = 0;
  column = 0;
  beyond = false;
  for (; i < text.size(); ++i) {
    // Setting bit 5 folds A-Z onto a-z and moves no other byte into a-z.
    const unsigned letter = static_cast<unsigned>(static_cast<unsigned char>(text[i]) | 0x20) - 'a';
    if (letter > 25) break;
    if (!beyond) {
      column = column * 26 + letter + 1;
      if (column > kMaxColumns) beyond = true;
    }
  }
  return i;
}

// Parses "B7" (column letters in either case, then the row). Row and column
// from 1. `row_digits`, the decimal digits of `row_number` without leading
// zeros, is the row the reference is most likely in (the row of the cell):
// a reference to it takes that number without parsing the digits again.
inline ReferenceStatus ParseCellReference(std::string_view text, std::int32_t& row,
                                          std::int32_t& column, std::string_view row_digits = {},
                                          std::int32_t row_number = 0) {
  std::int64_t col = 0;
  bool beyond = false;
  const std::size_t i = ParseColumnLetters(text, col, beyond);
  if (i == 0 || i == text.size()) return ReferenceStatus::kMalformed;
  const std::string_view digits = text.substr(i);
  std::int32_t r = row_number;
  ReferenceStatus status = ReferenceStatus::kOk;
  bool same = digits.size() == row_digits.size();
  for (std::size_t k = 0; same && k < digits.size(); ++k) same = digits[k] == row_digits[k];
  if (!same) {
    status = ParseRowNumber(digits, r);
    if (status == ReferenceStatus::kMalformed) return status;
  }
  if (beyond || status == ReferenceStatus::kBeyondSheet) return ReferenceStatus::kBeyondSheet;
  row = r;
  column = static_cast<std::int32_t>(col);
  return ReferenceStatus::kOk;
}

}  // namespace tuvo::xlsx
