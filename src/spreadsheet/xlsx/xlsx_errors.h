// How the .xlsx reader words its failures: every description starts with the
// file, then the part or the sheet and cell it concerns, then the cause.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/spreadsheet_port.h"

namespace tuvo::xlsx {

// Raises SpreadsheetError with `code` and `description`.
[[noreturn]] void Fail(SpreadsheetFailure code, std::string description);

// "book.xlsx: part xl/workbook.xml: "
std::string PartPrefix(std::string_view file, std::string_view part);

// "book.xlsx: sheet \"Data\": "
std::string SheetPrefix(std::string_view file, std::string_view sheet);

// "book.xlsx: sheet \"Data\", part xl/worksheets/sheet1.xml: "
std::string SheetPartPrefix(std::string_view file, std::string_view sheet, std::string_view part);

// "book.xlsx: sheet \"Data\", cell B7: "
std::string CellPrefix(std::string_view file, std::string_view sheet, std::int32_t row,
                       std::int32_t column);

// Text taken from a file, cut to a readable length for a description.
std::string Excerpt(std::string_view text);

}  // namespace tuvo::xlsx
