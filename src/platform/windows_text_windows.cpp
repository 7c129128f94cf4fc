/*
 * Converts text between UTF-8 and UTF-16 around the system's wide calls and words its error codes.
 * Both converters call the system twice, first for the length, then to fill a string of that size.
 * WidePath builds on Widen and falls back to its result when the full path is short or cannot be
 * had. ErrorText answers common codes from fixed words and passes the system's wording through
 * Narrow.
 */
#include <windows.h>

#include "platform/windows_text.h"

namespace tuvo::platform {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // The input length is passed explicitly, so n counts no terminating null and the string needs no
  // trimming.
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::wstring WidePath(std::string_view path) {
  std::wstring wide = Widen(path);
  if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  // The limit is on the absolute path (a short relative path in a deep folder
  // reaches it too), and the \\?\ form is taken literally: "/", "." and ".."
  // are resolved first.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  // n counts the terminating null and written does not, so written >= n means the path grew
  // between the two calls.
  if (written == 0 || written >= n) return wide;
  full.resize(written);
  constexpr std::size_t kLongFrom = MAX_PATH - 12;
  if (full.size() < kLongFrom) return wide;
  // \\server\share\a loses its two leading backslashes and becomes \\?\UNC\server\share\a.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

std::string ErrorText(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "The file is in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "File exists";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Cannot allocate memory";
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return "Invalid file name";
    default:
      break;
  }
  wchar_t* text = nullptr;
  // No arguments are passed, so inserts such as %1 must stay unexpanded.
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // The system allocates the buffer and stores its address in text, hence the cast; LocalFree
  // releases it below.
  DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0) {
    // Where no English message is found, language 0 lets the system choose one.
    n = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  std::string out;
  if (n != 0 && text != nullptr) {
    std::wstring_view view(text, n);
    while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' ' ||
                             view.back() == L'.')) {
      view.remove_suffix(1);
    }
    out = Narrow(view);
  }
  if (text != nullptr) LocalFree(text);
  if (out.empty()) out = "Windows error";
  return out + " (Windows error " + std::to_string(code) + ")";
}

}  // namespace tuvo::platform
