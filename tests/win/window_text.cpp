// window_text CAPTION [SECONDS]: waits up to SECONDS (default 10) for a
// top-level window titled CAPTION and prints, in UTF-8, its title and then
// the class and text of each of its controls, one per line ("Static\t转换成功!...").
// Exit status 1 when no such window appeared. The dialog test under Xvfb reads
// the message boxes of tuvo.exe with it.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/windows_text.h"

namespace {

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  wchar_t name[64] = L"";
  GetClassNameW(control, name, 64);
  std::string line =
      tuvo::platform::Narrow(name) + "\t" + tuvo::platform::Narrow(TextOf(control)) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const double seconds = argc > 2 ? std::wcstod(argv[2], nullptr) : 10.0;
  HWND window = nullptr;
  for (int waited = 0; window == nullptr && waited <= seconds * 10; ++waited) {
    window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  const std::string title = tuvo::platform::Narrow(TextOf(window)) + "\n";
  std::fwrite(title.data(), 1, title.size(), stdout);
  EnumChildWindows(window, PrintControl, 0);
  return 0;
}
