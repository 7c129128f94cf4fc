// Libraries that only some runs need are not named to the dynamic loader:
// libzip (zip packages: .xlsx, .xlsm, .ods) and libxlsxwriter (the workbooks
// the programs write) each bring libcrypto, whose loading and relocating
// costs every start of the programs about 0.7 ms, a conversion of a .xls
// file or a help text included. Their functions are looked up by name the
// first time a run calls one, into a table of the calls the project uses
// (a TABLE(X) list of names: X(zip_open) X(zip_fread) ...), declared once:
//
//   struct LibzipCalls { TUVO_LIBRARY_CALL_FIELDS(TUVO_LIBZIP_CALLS) };  // a header
//   const LibzipCalls& Libzip();
//   TUVO_LIBRARY_CALLS_DEFINE(LibzipCalls, Libzip, TUVO_LIBZIP_SONAME, TUVO_LIBZIP_CALLS)
//
// The library's file name (its SONAME, such as "libzip.so.4") comes from the
// build (cmake/library_soname.cmake), so that the library loaded is the one
// the headers belong to. On Windows both libraries are linked in statically
// (scripts/windows): the table then holds their own addresses and nothing is
// loaded. The Debian package still depends on both (scripts/package).
#pragma once

#include <stdexcept>
#include <string>

namespace tuvo::platform {

// A library named in a table of calls that cannot be loaded, or lacks a call
// the table names: the installation is broken. what() names the library and
// gives the system's reason (English).
class LibraryLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#ifndef _WIN32
// Loads the library `soname` (once: later calls return the same handle).
// Raises LibraryLoadError.
void* LoadLibraryNamed(const char* soname);
// The address of `name` in `library`, loaded as `soname`. Raises LibraryLoadError.
void* CallNamed(void* library, const char* soname, const char* name);
#endif

}  // namespace tuvo::platform

// One field of a table for each name of the list: `decltype(&::name) name;`.
#define TUVO_LIBRARY_CALL_FIELD(name) decltype(&::name) name = nullptr;
#define TUVO_LIBRARY_CALL_FIELDS(LIST) LIST(TUVO_LIBRARY_CALL_FIELD)

#ifdef _WIN32
#define TUVO_LIBRARY_CALL_LINKED(name) table.name = &::name;
#define TUVO_LIBRARY_CALLS_LOAD(TABLE, SONAME, LIST) \
  do {                                               \
    auto& table = (TABLE);                           \
    LIST(TUVO_LIBRARY_CALL_LINKED)                   \
  } while (false)
#else
#define TUVO_LIBRARY_CALL_LOADED(name) \
  table.name =                         \
      reinterpret_cast<decltype(&::name)>(::tuvo::platform::CallNamed(library, soname, #name));
#define TUVO_LIBRARY_CALLS_LOAD(TABLE, SONAME, LIST)                  \
  do {                                                                \
    auto& table = (TABLE);                                            \
    const char* const soname = (SONAME);                              \
    void* const library = ::tuvo::platform::LoadLibraryNamed(soname); \
    LIST(TUVO_LIBRARY_CALL_LOADED)                                    \
  } while (false)
#endif

// Defines `const TYPE& FUNCTION()`: the table, filled on the first call
// (thread-safe). Raises LibraryLoadError when the library cannot be loaded.
#define TUVO_LIBRARY_CALLS_DEFINE(TYPE, FUNCTION, SONAME, LIST) \
  const TYPE& FUNCTION() {                                      \
    static const TYPE calls = [] {                              \
      TYPE loaded;                                              \
      TUVO_LIBRARY_CALLS_LOAD(loaded, SONAME, LIST);            \
      return loaded;                                            \
    }();                                                        \
    return calls;                                               \
  }
