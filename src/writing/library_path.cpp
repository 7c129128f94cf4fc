/*
 * Converts through UTF-16 to the ANSI code page on Windows, in one call for the size and one for
 * the bytes.
 */
#include "writing/library_path.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows_text.h"
#endif

namespace tuvo::writing {

std::optional<std::string> LibraryPath(const std::string& utf8) {
#ifdef _WIN32
  const std::wstring wide = platform::Widen(utf8);
  // WideCharToMultiByte fails on a length of 0, so an empty path is answered here.
  if (wide.empty()) return std::string();
  BOOL lost = FALSE;
  // Without WC_NO_BEST_FIT_CHARS a character could become a similar one and name another file.
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
  if (size <= 0 || lost) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      ansi.data(), size, nullptr, &lost);
  if (lost) return std::nullopt;
  return ansi;
#else
  return utf8;
#endif
}

}  // namespace tuvo::writing
