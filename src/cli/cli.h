// tuvo-cli: the command line of the conversion, the check and the templates.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"

namespace tuvo::cli {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitConversionFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line `args` (without the program name). Normal output goes
// to `out`, warnings, faults and usage errors to `err`; `interactive` allows a
// progress line on `err`. Returns the exit status.
// The usage lines of every command of the table, in `language`.
std::string UsageText(Language language);

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const SpreadsheetFactory& spreadsheet, bool interactive = false);

}  // namespace tuvo::cli
