// A worksheet counted and kept: the used range of the part and its rows
// holding values (row_log.h), read in one pass, fast or else on the
// reference path (fast_path.h). Every later read of the sheet, header cells
// and data alike, comes from the kept rows.
#pragma once

#include <memory>
#include <stop_token>

#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/row_log.h"
#include "spreadsheet/xlsx/sheet_stream.h"

namespace tuvo::xlsx {

struct CountedSheet {
  UsedRows used;
  std::unique_ptr<RowLog> rows;  // the rows holding values, finished
};

// Reads the whole part of `source`: counts its used range and keeps its rows
// (in memory up to source.limits.kept_rows_memory_bytes, the rest in a
// scratch file). A broken sheet raises its failure. A failure that only
// keeping the values meets (a row holding too much text) does not: the
// rows before it are kept, the failure after them, and the count is the
// whole part's, as counting alone gives it. Once `stop` is requested it ends
// at the next row with nothing counted or kept.
CountedSheet CountAndKeepRows(const SheetSource& source, ReadPath path,
                              const std::stop_token& stop = {});

}  // namespace tuvo::xlsx
