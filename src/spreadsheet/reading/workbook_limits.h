// Bounds every workbook reader holds a workbook to: the size of a sheet in
// each family of formats, and what a file merely claims (a count of sheets),
// which never decides how much memory a run takes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tuvo {

// A sheet of Excel 2007 and later: .xlsx and .xlsm, and the .ods and XML
// Spreadsheet 2003 sheets, which are read as that Excel opens them.
inline constexpr std::int32_t kMaxRows = 1'048'576;
inline constexpr std::int32_t kMaxColumns = 16'384;  // XFD

// A sheet of an Excel 97-2003 (BIFF8) or Excel 5.0/95 (BIFF5) workbook.
inline constexpr std::int32_t kMaxXlsRows = 65'536;
inline constexpr std::int32_t kMaxXlsColumns = 256;  // IV

// The most sheets a workbook may list. The .xls format numbers the active
// tab in 16 bits, so no later sheet could ever be the one read.
inline constexpr std::size_t kMaxSheets = 65536;

}  // namespace tuvo
