// The libzip calls the zip reader makes, loaded the first time a zip
// package is opened (platform/library_calls.h): a run that reads a .xls or
// XML 2003 workbook, or none, never loads libzip and the libcrypto it brings.
#pragma once

#include <zip.h>

#include "platform/library_calls.h"

// clang-format off
#define TUVO_LIBZIP_CALLS(X) \
  X(zip_open) \
  X(zip_open_from_source) \
  X(zip_source_buffer_create) \
  X(zip_source_free) \
  X(zip_discard) \
  X(zip_get_num_entries) \
  X(zip_get_name) \
  X(zip_stat_init) \
  X(zip_stat_index) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_fclose) \
  X(zip_get_error) \
  X(zip_file_get_error) \
  X(zip_error_init) \
  X(zip_error_init_with_code) \
  X(zip_error_fini) \
  X(zip_error_code_zip) \
  X(zip_error_strerror)
// clang-format on

namespace tuvo::zip {

struct LibzipCalls {
  TUVO_LIBRARY_CALL_FIELDS(TUVO_LIBZIP_CALLS)
};

// The table, libzip loaded on the first call. Raises
// platform::LibraryLoadError when the library cannot be loaded.
const LibzipCalls& Libzip();

}  // namespace tuvo::zip
