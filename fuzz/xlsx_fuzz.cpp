// Any bytes opened as an .xlsx workbook: the reader either reads the active
// sheet's cells or raises SpreadsheetError; it never crashes, hangs or throws
// anything else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "read_cells.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tuvo::zip::PackageLimits limits;
  limits.max_sheet_bytes = 64u << 20;
  limits.max_shared_strings_bytes = 16u << 20;
  limits.max_other_part_bytes = 16u << 20;
  limits.ratio_check_after = 1u << 20;
  try {
    auto book = tuvo::xlsx::OpenXlsxWorkbookFromMemory(data, size, "fuzz.xlsx", limits);
    auto sheet = book->ActiveSheet();
    sheet->UsedRangeRowCount();
    const auto range = tuvo::xlsx::UsedRangeOf(*sheet);
    if (!range) std::abort();
    std::u16string text;
    // The engine's order: the title cell, then rows in order; then one step
    // back, which starts the stream again. Reads are capped for speed.
    const std::int32_t last_row = std::min(range->last_row, 2000);
    const std::int32_t last_column = std::min(range->last_column, 64);
    tuvo::fuzz::ReadCells(*sheet, last_row, last_column);
    if (range->last_row > 0)
      sheet->ReadCellText(range->first_row, std::max(range->first_column, 1), text);
    book->Close();
  } catch (const tuvo::SpreadsheetError&) {
  }
  return 0;
}
