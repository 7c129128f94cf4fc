// Fuzz target: the .xls reader. Input that starts with the compound file
// signature is opened as a whole file through the spreadsheet port; any other
// input is taken as the Workbook stream itself, so that the BIFF records are
// reached without first passing the container. Every cell of the active
// sheet's first rows is read; only SpreadsheetError may come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/cell_bytes_ahead.h"
#include "engine/spreadsheet_port.h"
#include "read_cells.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/sheet_cells.h"
#include "spreadsheet/xls/xls_workbook.h"

namespace {

constexpr std::int32_t kMaxRows = 2000;
constexpr std::int32_t kMaxColumns = 32;

// Reads the cells as text, then (with their bytes made ahead on a thread as
// a conversion makes them, however small the workbook) as the output takes
// them.
void ReadThroughPort(std::span<const std::uint8_t> bytes) {
  auto book = tuvo::xls::OpenXlsWorkbookFromBytes(bytes, "fuzz.xls");
  auto sheet = book->ActiveSheet();
  const std::int32_t rows = std::min(sheet->UsedRangeRowCount(), kMaxRows);
  std::string output;
  tuvo::fuzz::ReadCells(*sheet, rows, kMaxColumns);
  {
    tuvo::CellBytesAhead made(*sheet, 1, rows, kMaxColumns);
    for (std::int32_t row = 1; row <= rows; ++row) {
      for (std::int32_t column = 1; column <= kMaxColumns; ++column) {
        try {
          made.Read(row, column, output);
        } catch (const tuvo::SpreadsheetError&) {
        }
      }
    }
  }
  book->Close();
}

void ReadStream(std::span<const std::uint8_t> stream) {
  using namespace tuvo::xls;
  const WorkbookGlobals globals = ReadGlobals(stream, "fuzz.xls");
  const CodePage code_page(globals.code_page);
  for (const BoundSheet& entry : globals.sheets) {
    try {
      SheetCells cells(stream, entry.bof_offset, globals.version, "fuzz.xls: sheet");
      const std::int32_t rows = std::min(cells.UsedRowCount(), kMaxRows);
      std::u16string text;
      for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < kMaxColumns; ++column) {
          try {
            text.clear();
            cells.AppendCellText(static_cast<std::uint32_t>(row),
                                 static_cast<std::uint32_t>(column), globals, code_page, text);
          } catch (const tuvo::SpreadsheetError&) {
          }
        }
      }
    } catch (const tuvo::SpreadsheetError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    if (tuvo::xls::CompoundFile::HasSignature(bytes)) {
      ReadThroughPort(bytes);
    } else {
      ReadStream(bytes);
    }
  } catch (const tuvo::SpreadsheetError&) {
  }
  return 0;
}
