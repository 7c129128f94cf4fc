// The workbook readers alone: open a generated workbook through the file
// spreadsheet and read every cell of columns 1 to 16 through the spreadsheet
// port, row by row, as the conversion run asks for them (no escaping, GBK or
// output). Together with micro_engine.cpp this splits a whole conversion into
// the reader's share and the engine's.
//
// The workbooks are bench/out/vat_100k.xlsx and bench/out/vat_60k.xls, written
// by `bench/run.py --generate-only` (or TUVO_BENCH_XLSX=FILE and
// TUVO_BENCH_XLS=FILE); without them the benchmarks are skipped. Items are
// sheet rows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "spreadsheet/file_spreadsheet.h"

#ifndef TUVO_BENCH_OUT
#define TUVO_BENCH_OUT "bench/out"
#endif

namespace {

std::string WorkbookPath(const char* variable, const char* name) {
  if (const char* path = std::getenv(variable)) return path;
  return std::string(TUVO_BENCH_OUT) + "/" + name;
}

void BM_ReadAllCells(benchmark::State& state, const char* variable, const char* name) {
  const std::string path = WorkbookPath(variable, name);
  std::int64_t rows = 0, text_units = 0;
  for (auto _ : state) {
    try {
      auto application = tuvo::CreateFileSpreadsheet();
      auto workbook = application->Open(path);
      auto sheet = workbook->ActiveSheet();
      rows = sheet->UsedRangeRowCount();
      std::u16string text;
      text_units = 0;
      for (std::int32_t r = 1; r <= rows; ++r) {
        for (std::int32_t c = 1; c <= 16; ++c) {
          sheet->ReadCellText(r, c, text);
          text_units += static_cast<std::int64_t>(text.size());
        }
      }
      sheet.reset();
      workbook->Close();
      application->Quit();
    } catch (const tuvo::SpreadsheetError& error) {
      state.SkipWithError(
          (std::string(error.what()) + " (run bench/run.py --generate-only)").c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["text_units"] = static_cast<double>(text_units);
}
BENCHMARK_CAPTURE(BM_ReadAllCells, xlsx_100k, "TUVO_BENCH_XLSX", "vat_100k.xlsx")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ReadAllCells, xls_60k, "TUVO_BENCH_XLS", "vat_60k.xls")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
