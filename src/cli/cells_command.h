// tuvo-cli cells: the active sheet's cells as a conversion reads them, so
// that a clerk or support can see what the program sees in a file.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "cli/options.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::cli {

// Prints rows 1 to R of the active sheet (or --rows FIRST-LAST, read even
// past R; FIRST- runs to R), one line a row: the text of columns 1 to the
// last non-empty one of the row, within the used range's last column (or
// --columns N, at most kMaxColumns; kCellsColumns where the reader cannot
// tell), tab-separated, with "\t", "\n" and "\\" for tab, line feed
// and backslash; a cell whose value cannot be read shows as "\E" followed by
// its error value (or "=" and the formula, for a formula without a stored
// result that cannot be computed here). --json: {"workbook", "sheet", "row_count", "rows": [{"row",
// "cells": [text or {"error": value}]}]} on one line.
int RunCells(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet);

// The rows --rows asks for: "5-9", "5-" (to the used range's end) or "5",
// rows counted from 1; nothing for any other text.
struct RowRange {
  std::int32_t first = 1;
  std::optional<std::int32_t> last;  // nothing: to the last used row
};
std::optional<RowRange> ParseRows(const std::string& text);

// The last row listed for `range` in a sheet whose used range ends at
// `row_count`: never past the sheet's last row, 1,048,576.
std::int64_t LastRowListed(const RowRange& range, std::int32_t row_count);

// The columns read in each row where the reader does not say how far the
// used range reaches: all a template uses, and more.
inline constexpr int kCellsColumns = 64;
inline constexpr int kMaxColumns = 16'384;

}  // namespace tuvo::cli
