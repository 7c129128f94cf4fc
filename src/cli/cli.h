// tuvo-cli: converts one workbook from the command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::cli {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitConversionFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line `args` (without the program name). Normal output goes
// to `out`, warnings, faults and usage errors to `err`; `interactive` allows a
// progress line on `err`. Returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const SpreadsheetFactory& spreadsheet, bool interactive = false);

}  // namespace tuvo::cli
