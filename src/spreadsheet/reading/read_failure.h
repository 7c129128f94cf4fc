// How every workbook reader words its failures: a description starts with the
// file, then the part, the sheet or the cell it concerns, then the cause
// ("book.xlsx: sheet \"Data\", cell B7: the cell holds the error value #N/A,
// which has no text"); the run shows it as the cause of the fault.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/spreadsheet_port.h"

namespace tuvo::reading {

// Raises SpreadsheetError with `code`, `description` and what the file was
// found to be.
[[noreturn]] void Fail(SpreadsheetFailure code, std::string description,
                       FileFinding finding = FileFinding::kNone, std::string found = {});

// Raises kCorrupt unless `value` is finite: a cell holds finite numbers
// only, and NaN or infinity would be written out as text no program reads
// back ("cell A1: the stored number NaN is not a number a cell can hold").
// `cell_place` is CellPlace's text.
void FailUnlessFinite(double value, std::string_view cell_place);

// Where a description points, without the ": " before the cause:
// "book.xlsx: sheet \"Data\""
std::string SheetPlace(std::string_view file, std::string_view sheet);
// "book.xlsx: sheet \"Data\", cell B7", from SheetPlace's text.
std::string CellPlace(std::string_view sheet_place, std::int32_t row, std::int32_t column);

// The same with the ": " before the cause:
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

}  // namespace tuvo::reading
