// The path libxlsxwriter is given for a workbook it writes. On Windows the
// library opens files through the C run-time's narrow calls, which take the
// system's ANSI code page, not UTF-8: a path is handed over in that code page
// (code page 936 holds every Chinese name a clerk gives), and a path the code
// page cannot hold is refused instead of written somewhere else. Elsewhere
// the path is passed as it is.
#pragma once

#include <optional>
#include <string>

namespace tuvo::writing {

// `utf8` as the library's file calls take it, or nothing when they cannot.
std::optional<std::string> LibraryPath(const std::string& utf8);

// The failure text for a path LibraryPath refused.
inline constexpr char kPathNotInCodePage[] =
    "the path holds characters the system's code page cannot hold";

}  // namespace tuvo::writing
