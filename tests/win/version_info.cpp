// version_info FILE: prints, in UTF-8, what Explorer shows of a program: the
// fixed file and product versions, the version texts (Chinese, PRC) and the
// number of icons, one per line ("FileDescription\t发票文件转换工具"). Exit
// status 1 when FILE has no version resource.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/windows_text.h"

namespace {

void Print(const std::string& name, const std::string& value) {
  const std::string line = name + "\t" + value + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string Fields(DWORD high, DWORD low) {
  return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
         std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
  if (size == 0) return 1;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) return 1;
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    Print("fixed FileVersion", Fields(fixed->dwFileVersionMS, fixed->dwFileVersionLS));
    Print("fixed ProductVersion", Fields(fixed->dwProductVersionMS, fixed->dwProductVersionLS));
  }
  for (const wchar_t* name : {L"FileDescription", L"FileVersion", L"InternalName",
                              L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (VerQueryValueW(data.data(), path.c_str(), &value, &length) && length > 0) {
      Print(tuvo::platform::Narrow(name),
            tuvo::platform::Narrow(static_cast<const wchar_t*>(value)));
    }
  }
  Print("icons", std::to_string(ExtractIconExW(argv[1], -1, nullptr, nullptr, 0)));
  return 0;
}
