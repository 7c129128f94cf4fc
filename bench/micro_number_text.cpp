// Number text: every numeric cell (line numbers, prices, quantities, amounts,
// rates) is turned into the text the automation interface would give.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/cell_text/cell_text.h"

namespace {

using tuvo::cell_text::AppendNumberText;

// Values as a sheet stores them (the text inside <v>) in invoice workbooks.
const std::vector<std::string_view> kStored = {"1",    "8676.65", "79.682",   "820040.9300000001",
                                               "0.13", "66",      "572658.9", "0.06"};

double Parse(std::string_view text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void BM_AppendNumberText(benchmark::State& state) {
  const std::string_view stored = kStored[static_cast<std::size_t>(state.range(0))];
  const double value = Parse(stored);
  state.SetLabel(std::string(stored));
  std::u16string out;
  out.reserve(64);
  for (auto _ : state) {
    out.clear();
    AppendNumberText(value, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendNumberText)->DenseRange(0, 4);

// From the stored text to the cell text, for the five numbers of a VAT row
// (line number, price, quantity, amount, rate); items are rows.
void BM_NumberCellsOfRow(benchmark::State& state) {
  const std::string_view row[] = {"2", "10291.42", "79.682", "820040.9300000001", "0.06"};
  std::u16string out;
  out.reserve(64);
  for (auto _ : state) {
    for (const std::string_view stored : row) {
      out.clear();
      AppendNumberText(Parse(stored), out);
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberCellsOfRow);

// Dates are rarer in these templates; one for scale.
void BM_AppendDateText(benchmark::State& state) {
  std::u16string out;
  out.reserve(64);
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(tuvo::cell_text::AppendDateText(45292.5, false, out));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendDateText);

}  // namespace
