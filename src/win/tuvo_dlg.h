// The main dialog on Windows (dialog template 102): a thin view of the dialog
// controller, and the About box (template 100) it opens from its system menu,
// its right-click menu and F1. A workbook dropped on it from Explorer is
// chosen as through "EXCEL文件选取".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "engine/spreadsheet_port.h"

namespace tuvo::win {

// Runs the main dialog modally until the user closes it. `workbook` (UTF-8),
// when given, is chosen as through "EXCEL文件选取" when the dialog opens.
void RunMainDialog(HINSTANCE instance, const SpreadsheetFactory& spreadsheet,
                   std::optional<std::string> workbook);

}  // namespace tuvo::win
