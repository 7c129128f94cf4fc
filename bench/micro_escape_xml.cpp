// XML escaping, and the whole cell-text path (escape, then GBK) that every
// written value goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/escape_xml.h"
#include "engine/gbk.h"

namespace {

constexpr std::u16string_view kPlainChinese = u"上海启明精密仪器有限公司";
constexpr std::u16string_view kAscii = u"91310115MA1H7KQ23X";
constexpr std::u16string_view kRemark = u"客户自提 \"A\" 仓 <加急> R&D";

// The 16 raw texts of one VAT invoice row, as a reader hands them over.
const std::vector<std::u16string_view> kInvoiceRow = {
    u"FP0000000001",
    u"上海启明精密仪器有限公司",
    u"91310115MA1H7KQ23X",
    u"中国工商银行上海张江支行 1001234509876543210",
    u"上海市浦东新区科苑路88号 021-58881234",
    u"合同号 HT-2026-118 & 附件",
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

void BM_AppendEscapedXml(benchmark::State& state, std::u16string_view text) {
  std::u16string out;
  out.reserve(256);
  for (auto _ : state) {
    out.clear();
    tuvo::AppendEscapedXml(text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK_CAPTURE(BM_AppendEscapedXml, plain_chinese, kPlainChinese);
BENCHMARK_CAPTURE(BM_AppendEscapedXml, ascii, kAscii);
BENCHMARK_CAPTURE(BM_AppendEscapedXml, remark_with_entities, kRemark);

// A fresh string per cell.
void BM_EscapeXml(benchmark::State& state, std::u16string_view text) {
  for (auto _ : state) {
    std::u16string out = tuvo::EscapeXml(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_EscapeXml, plain_chinese, kPlainChinese);
BENCHMARK_CAPTURE(BM_EscapeXml, remark_with_entities, kRemark);

// Escape and convert every cell of one invoice row with reused buffers, as
// the conversion run does; items are rows.
void BM_CellTextPathInvoiceRow(benchmark::State& state) {
  std::u16string escaped;
  std::string value;
  escaped.reserve(256);
  value.reserve(256);
  for (auto _ : state) {
    for (const std::u16string_view text : kInvoiceRow) {
      escaped.clear();
      tuvo::AppendEscapedXml(text, escaped);
      value.clear();
      tuvo::AppendGbk(escaped, value);
      benchmark::DoNotOptimize(value.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CellTextPathInvoiceRow);

}  // namespace
