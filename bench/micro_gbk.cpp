// GBK conversion of typical cell texts: what every written value goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/gbk.h"

namespace {

// Cell texts as they occur in invoice workbooks.
constexpr std::u16string_view kShortChinese = u"上海启明精密仪器有限公司";
constexpr std::u16string_view kAscii = u"91310115MA1H7KQ23X";
constexpr std::u16string_view kMixed = u"中国工商银行上海张江支行 1001234509876543210";
constexpr std::u16string_view kNumber = u"4860.5";

// The 16 texts of one VAT invoice row, escaped as they are converted.
const std::vector<std::u16string_view> kInvoiceRow = {
    u"FP0000000001",
    u"上海启明精密仪器有限公司",
    u"91310115MA1H7KQ23X",
    u"中国工商银行上海张江支行 1001234509876543210",
    u"上海市浦东新区科苑路88号 021-58881234",
    u"合同号 HT-2026-118 &amp; 附件",
    u"王芳",
    u"李静",
    u"1",
    u"数字示波器",
    u"DS-2202A",
    u"台",
    u"4860",
    u"2",
    u"9720",
    u"0.13"};

// Appending into one reused buffer, as a writer does for every cell.
void BM_AppendGbk(benchmark::State& state, std::u16string_view text) {
  std::string out;
  out.reserve(256);
  for (auto _ : state) {
    out.clear();
    tuvo::AppendGbk(text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK_CAPTURE(BM_AppendGbk, short_chinese, kShortChinese);
BENCHMARK_CAPTURE(BM_AppendGbk, ascii, kAscii);
BENCHMARK_CAPTURE(BM_AppendGbk, mixed, kMixed);
BENCHMARK_CAPTURE(BM_AppendGbk, number, kNumber);

// A fresh string per cell: the cost a per-cell allocation adds.
void BM_ToGbk(benchmark::State& state, std::u16string_view text) {
  for (auto _ : state) {
    std::string out = tuvo::ToGbk(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK_CAPTURE(BM_ToGbk, short_chinese, kShortChinese);
BENCHMARK_CAPTURE(BM_ToGbk, mixed, kMixed);

// All cells of one invoice row into one buffer; items are rows.
void BM_AppendGbkInvoiceRow(benchmark::State& state) {
  std::string out;
  out.reserve(1024);
  std::size_t units = 0;
  for (const auto text : kInvoiceRow) units += text.size();
  for (auto _ : state) {
    out.clear();
    for (const auto text : kInvoiceRow) tuvo::AppendGbk(text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(units * 2));
}
BENCHMARK(BM_AppendGbkInvoiceRow);

}  // namespace
