// Fuzz target: the XML Spreadsheet 2003 reader. The input is written to a
// file and opened by content through the spreadsheet port, as a run opens a
// workbook; every cell of the active sheet's first rows is read. Only
// SpreadsheetError may come out.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "read_cells.h"
#include "spreadsheet/file_spreadsheet.h"

namespace {

constexpr std::int32_t kMaxRows = 2000;
constexpr std::int32_t kMaxColumns = 32;

std::string ScratchFile() { return "/tmp/tuvo-xmlss-fuzz-" + std::to_string(::getpid()) + ".xml"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchFile();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    auto app = tuvo::CreateFileSpreadsheet();
    auto book = app->Open(path);
    auto sheet = book->ActiveSheet();
    const std::int32_t rows = std::min(sheet->UsedRangeRowCount(), kMaxRows);
    tuvo::fuzz::ReadCells(*sheet, rows, kMaxColumns);
    book->Close();
    app->Quit();
  } catch (const tuvo::SpreadsheetError&) {
  }
  std::remove(path.c_str());
  return 0;
}
