// drop_files CAPTION FILE...: drops FILEs on the top-level window titled
// CAPTION as Explorer does, by posting WM_DROPFILES with a DROPFILES block of
// wide paths written into the window's process (the block a drop hands over
// lives in the receiver's memory). Waits up to 10 seconds for the window.
// Exit status 1 when the window did not appear or the block could not be
// written. The dialog test under Xvfb drops workbooks on tuvo.exe with it.
#include <windows.h>
#include <shlobj.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HWND window = nullptr;
  for (int waited = 0; window == nullptr && waited <= 100; ++waited) {
    window = FindWindowW(nullptr, argv[1]);
    if (window == nullptr) Sleep(100);
  }
  if (window == nullptr) return 1;
  // The block: the header, then each path ending in L'\0', then one more.
  std::wstring names;
  for (int i = 2; i < argc; ++i) names.append(argv[i]).push_back(L'\0');
  names.push_back(L'\0');
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.pt = {20, 20};  // in the client area
  header.fNC = FALSE;
  header.fWide = TRUE;
  std::string block(reinterpret_cast<const char*>(&header), sizeof header);
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));

  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
  if (process == nullptr) return 1;
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool written = remote != nullptr && WriteProcessMemory(process, remote, block.data(),
                                                               block.size(), nullptr) != 0;
  CloseHandle(process);
  if (!written) return 1;
  return PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) ? 0 : 1;
}
