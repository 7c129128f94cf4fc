// shortcut_target LINK: prints, in UTF-8, the path a shell link (.lnk) points
// to, as Explorer resolves it from the link's own data (no search for a moved
// target). Exit status 1 when LINK is no readable shell link. The package
// test checks the Start-menu entries the installer makes with it.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "platform/windows_text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  int status = 1;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t target[MAX_PATH * 4] = L"";
      if (SUCCEEDED(file->Load(argv[1], STGM_READ)) &&
          link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH) ==
              S_OK) {
        const std::string line = tuvo::platform::Narrow(target) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        status = 0;
      }
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return status;
}
