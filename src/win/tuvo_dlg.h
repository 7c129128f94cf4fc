// The main dialog on Windows (dialog template 102): a thin view of the dialog
// controller, the About box (template 100) it opens from its system menu and
// its right-click menu, and the windows around the conversion (list_windows.h).
// A workbook dropped on it from Explorer is chosen as through "EXCEL文件选取";
// several are converted one after another.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::win {

// Runs the main dialog modally until the user closes it. One of `workbooks`
// (UTF-8) is chosen as through "EXCEL文件选取" when the dialog opens; several
// are converted one after another once it is open.
void RunMainDialog(HINSTANCE instance, const SpreadsheetFactory& spreadsheet,
                   std::vector<std::string> workbooks);

}  // namespace tuvo::win
