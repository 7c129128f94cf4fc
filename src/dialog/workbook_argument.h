// The workbook a window is started with: "打开方式" on Windows, a file
// dropped on the program's icon, the desktop entry's %F on Linux. Both windows
// take it as if it had been chosen through "EXCEL文件选取".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tuvo::dialog {

// The first argument that is not an option (does not start with "-"), made
// absolute against the current folder as the file chooser's paths are;
// nothing when there is none. Paths are the file system's bytes (UTF-8 on
// Windows).
std::optional<std::string> WorkbookArgument(const std::vector<std::string>& arguments);

// Every argument that is not an option, made absolute in the same way: the
// workbooks a window is started with (several chosen in the file manager and
// opened together). One is chosen as through "EXCEL文件选取"; several are
// converted one after another, as several dropped on the window.
std::vector<std::string> WorkbookArguments(const std::vector<std::string>& arguments);

}  // namespace tuvo::dialog
