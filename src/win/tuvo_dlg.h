// The main dialog on Windows (dialog template 102): a thin view of the dialog
// controller, and the About box (template 100) it opens from its system menu.
#pragma once

#include <windows.h>

#include "engine/spreadsheet_port.h"

namespace tuvo::win {

// Runs the main dialog modally until the user closes it.
void RunMainDialog(HINSTANCE instance, const SpreadsheetFactory& spreadsheet);

}  // namespace tuvo::win
