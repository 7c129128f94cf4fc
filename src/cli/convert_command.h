// tuvo-cli convert: one workbook, or many workbooks and folders in one run.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::cli {

// Converts the workbooks of `options` (folders expanded), each into the
// output -o names ("-": standard output), into --output-dir, or beside it.
// Goes on after a failure; every line on `err` names its workbook. One
// workbook prints the summary; several print a line each and a total.
// Returns 0 when every workbook was converted, 1 otherwise, 2 for bad usage.
int RunConvert(const Options& options, std::ostream& out, std::ostream& err,
               const SpreadsheetFactory& spreadsheet, bool interactive);

}  // namespace tuvo::cli
