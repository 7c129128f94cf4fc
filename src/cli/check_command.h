// tuvo-cli check: every problem that would stop a conversion, and advice on
// what a conversion lets through, for each workbook; nothing is written.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::cli {

// Checks the workbooks of `options` (folders expanded). One line per workbook
// with the verdict, then one line per finding; or, with --json, one line of
// JSON. Returns 0 when every workbook would convert, 1 otherwise.
int RunCheck(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet);

}  // namespace tuvo::cli
