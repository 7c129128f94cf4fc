// tuvo.exe: the conversion dialog for Windows. Start-up registers the common
// controls and runs the main dialog; when it closes, the program ends. A
// workbook given as the first argument ("打开方式", a file dropped on the
// program's icon) is chosen as the dialog opens; several are converted one
// after another once it is open.
#include <windows.h>
#include <commctrl.h>

#include "dialog/workbook_argument.h"
#include "platform/command_line.h"
#include "spreadsheet/file_spreadsheet.h"
#include "win/tuvo_dlg.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The arguments come from the UTF-16 command line; main's are not needed.
  char* no_arguments[] = {nullptr};
  tuvo::win::RunMainDialog(
      instance, tuvo::FileSpreadsheetFactory(),
      tuvo::dialog::WorkbookArguments(tuvo::platform::Arguments(1, no_arguments)));
  return 0;
}
