// Fuzz target: the OpenDocument reader, over a zip package held in memory.
// Every cell of the active sheet's first rows is read. Only SpreadsheetError
// may come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "read_cells.h"
#include "spreadsheet/ods/ods_workbook.h"
#include "spreadsheet/zip/zip_package.h"

namespace {

constexpr std::int32_t kMaxRows = 2000;
constexpr std::int32_t kMaxColumns = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto package = tuvo::zip::ZipPackage::OpenMemory(data, size, "fuzz.ods");
    auto book = tuvo::ods::OpenOdsWorkbook(package);
    auto sheet = book->ActiveSheet();
    const std::int32_t rows = std::min(sheet->UsedRangeRowCount(), kMaxRows);
    tuvo::fuzz::ReadCells(*sheet, rows, kMaxColumns);
    book->Close();
  } catch (const tuvo::SpreadsheetError&) {
  }
  return 0;
}
