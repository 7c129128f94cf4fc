// The libxlsxwriter calls the programs make, loaded the first time a
// workbook is written (platform/library_calls.h): a conversion never loads
// libxlsxwriter. Everything in the project that writes a workbook calls
// through Xlsxwriter(); tests may call the library directly.
#pragma once

#include <xlsxwriter.h>

#include "platform/library_calls.h"

// clang-format off
#define TUVO_XLSXWRITER_CALLS(X) \
  X(lxw_strerror) \
  X(workbook_new) \
  X(workbook_new_opt) \
  X(workbook_add_worksheet) \
  X(workbook_add_format) \
  X(workbook_close) \
  X(format_set_num_format) \
  X(format_set_bold) \
  X(format_set_text_wrap) \
  X(format_set_align) \
  X(worksheet_write_string) \
  X(worksheet_write_comment) \
  X(worksheet_set_column) \
  X(worksheet_freeze_panes)
// clang-format on

namespace tuvo::writing {

struct XlsxwriterCalls {
  TUVO_LIBRARY_CALL_FIELDS(TUVO_XLSXWRITER_CALLS)
};

// The table, libxlsxwriter loaded on the first call. Raises
// platform::LibraryLoadError when the library cannot be loaded.
const XlsxwriterCalls& Xlsxwriter();

}  // namespace tuvo::writing
