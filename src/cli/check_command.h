// tuvo-cli check: every problem that would stop a conversion, and advice on
// what a conversion lets through, for each workbook; nothing is written.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/options.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::cli {

// Checks the workbooks of `options` (folders expanded as convert does). Per
// workbook a verdict line, then one line per finding, many findings of one
// cause in one column as one line (--all: every one; -q: verdicts only); a
// total line after several workbooks; the trace on `err` only with
// --verbose. With --json, one line of JSON. Returns 0 when every workbook
// would convert, 1 otherwise, 2 when no workbook was found. `interactive`:
// a progress line is drawn on `err` while a workbook is read.
int RunCheck(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet, bool interactive = false);

// The pieces of advice a check of `workbook` gives (0 when it cannot be checked).
std::int64_t CountAdvice(const std::string& workbook, const SpreadsheetFactory& spreadsheet);

}  // namespace tuvo::cli
