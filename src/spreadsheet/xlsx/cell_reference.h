// Cell references in A1 style ("B7", "XFD1048576") and row numbers, checked
// against the limits of a sheet.
#pragma once

#include <cstdint>
#include <string_view>

namespace tuvo::xlsx {

inline constexpr std::int32_t kMaxRows = 1048576;
inline constexpr std::int32_t kMaxColumns = 16384;  // XFD

enum class ReferenceStatus {
  kOk,
  kMalformed,    // not letters followed by digits
  kBeyondSheet,  // past XFD or row 1048576
};

// Parses "B7" (column letters in either case, then the row). Row and column from 1.
ReferenceStatus ParseCellReference(std::string_view text, std::int32_t& row, std::int32_t& column);

// Parses a row number (the r attribute of <row>).
ReferenceStatus ParseRowNumber(std::string_view text, std::int32_t& row);

}  // namespace tuvo::xlsx
