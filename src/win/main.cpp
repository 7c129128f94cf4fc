// tuvo.exe: the conversion dialog for Windows. Start-up registers the common
// controls and runs the main dialog; when it closes, the program ends.
#include <windows.h>
#include <commctrl.h>

#include "spreadsheet/file_spreadsheet.h"
#include "win/tuvo_dlg.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tuvo::win::RunMainDialog(instance, tuvo::FileSpreadsheetFactory());
  return 0;
}
