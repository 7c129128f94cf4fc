// Windows only: UTF-8 paths and texts to and from the UTF-16 that the
// system's wide calls take, and the system's description of an error code.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace tuvo::platform {

// UTF-16 of UTF-8 text; an invalid byte becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// The UTF-16 path that the system's file calls take for the UTF-8 `path`: as
// Widen gives it, except that a path of 248 characters or more (where
// CreateFileW and CreateDirectoryW stop) is made absolute and given the
// \\?\ form (\\?\UNC\ for \\server\share), which has no such limit.
std::wstring WidePath(std::string_view path);
// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);
// The description of a Windows error code (GetLastError): for the common
// file errors the words strerror uses on Linux ("No such file or
// directory"), so that messages read alike on both systems; else the
// system's own text with the code.
std::string ErrorText(unsigned long code);

}  // namespace tuvo::platform

#endif
