// tuvo-cli template: a blank workbook of one template, and the list of them.
#pragma once

#include <ostream>

#include "cli/options.h"
#include "engine/ui_port.h"

namespace tuvo::cli {

// `template --list`, or `template KIND -o FILE.xlsx`. An existing file is
// never overwritten. Returns the exit status.
int RunTemplate(const Options& options, std::ostream& out, std::ostream& err, Language language);

}  // namespace tuvo::cli
