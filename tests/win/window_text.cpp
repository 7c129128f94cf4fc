// window_text CAPTION [SECONDS]: waits up to SECONDS (default 10) for a
// top-level window titled CAPTION and prints, in UTF-8, its title and then
// the class and text of each of its controls, one per line ("Static\t转换成功!...");
// a static control that shows an icon reads "Static\t[icon]". A CAPTION that
// starts with "#" names the class of a visible window instead ("#32768": an
// open popup menu).
// Exit status 1 when no such window appeared. The dialog test under Xvfb reads
// the message boxes of tuvo.exe with it.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/windows_text.h"

namespace {

// WM_GETTEXT, which the system carries across processes (GetWindowText of
// another process's window reads only its caption, never an edit box's text).
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

bool ShowsAnIcon(HWND control, const wchar_t* name) {
  return _wcsicmp(name, L"Static") == 0 &&
         (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
         IsWindowVisible(control) && SendMessageW(control, STM_GETICON, 0, 0) != 0;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  wchar_t name[64] = L"";
  GetClassNameW(control, name, 64);
  const std::string text =
      ShowsAnIcon(control, name) ? "[icon]" : tuvo::platform::Narrow(TextOf(control));
  std::string line = tuvo::platform::Narrow(name) + "\t" + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return TRUE;
}

// Windows of a class may exist hidden (a popup menu's, once used).
HWND VisibleWindowOfClass(const wchar_t* name) {
  for (HWND window = FindWindowExW(nullptr, nullptr, name, nullptr); window != nullptr;
       window = FindWindowExW(nullptr, window, name, nullptr)) {
    if (IsWindowVisible(window)) return window;
  }
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const double seconds = argc > 2 ? std::wcstod(argv[2], nullptr) : 10.0;
  HWND window = nullptr;
  for (int waited = 0; window == nullptr && waited <= seconds * 10; ++waited) {
    window = argv[1][0] == L'#' ? VisibleWindowOfClass(argv[1]) : FindWindowW(nullptr, argv[1]);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  const std::string title = tuvo::platform::Narrow(TextOf(window)) + "\n";
  std::fwrite(title.data(), 1, title.size(), stdout);
  EnumChildWindows(window, PrintControl, 0);
  return 0;
}
