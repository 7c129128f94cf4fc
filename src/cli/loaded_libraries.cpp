// Not installed: a program linked to the libraries the programs load when
// first needed (platform/library_calls.h), taking the address of every call
// of their tables, so that dpkg-shlibdeps (scripts/package) finds the
// packages, and the least versions of them, that the programs depend on.
#include "spreadsheet/zip/libzip_calls.h"
#include "writing/xlsxwriter_calls.h"

#define TUVO_CALL_ADDRESS(name) reinterpret_cast<const void*>(&::name),

int main() {
  const void* const volatile calls[] = {TUVO_LIBZIP_CALLS(TUVO_CALL_ADDRESS)
                                            TUVO_XLSXWRITER_CALLS(TUVO_CALL_ADDRESS)};
  for (const void* call : calls) {
    if (call == nullptr) return 1;
  }
  return 0;
}
