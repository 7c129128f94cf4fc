// The conversion engine alone: a whole VAT conversion of an in-memory sheet
// (no workbook reader) into /dev/null, and the output file's line writing.
// The difference between a whole `tuvo-cli convert` and this is the reader's.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert_to_xml.h"
#include "engine/output_file.h"

namespace {

// A VAT invoice sheet held as texts: title, header in row 4, then invoices
// of one invoice row and two goods rows, repeated.
class MemorySheet : public tuvo::Worksheet {
 public:
  // The 4 rows ahead of the data are the title, two empty rows and the header.
  explicit MemorySheet(std::int32_t data_rows) : rows_(4 + data_rows) {}
  std::int32_t UsedRangeRowCount() override { return rows_; }
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    // Clearing first drops the previous cell's text from a reused buffer and makes each cell that
    // no branch below fills come out empty, such as rows 2 and 3 or column 17.
    text.clear();
    if (row > rows_ || column < 1 || column > 16) return;
    if (row == 1) {
      if (column == 1) text = u"增值税发票数据";
    } else if (row == 4) {
      text = kHeader[static_cast<std::size_t>(column - 1)];
    } else if (row >= 5) {
      // Rows 5, 8, 11 and so on are invoice rows; the two after each are goods rows.
      const auto& source = (row - 5) % 3 == 0 ? kInvoiceRow : kGoodsRow;
      text = source[static_cast<std::size_t>(column - 1)];
    }
  }

 private:
  static constexpr std::array<const char16_t*, 16> kHeader = {
      u"单据号", u"购方企业名称", u"购方税号", u"购方银行帐号", u"购方地址电话", u"备注",
      u"复核人", u"收款人",       u"序号",     u"商品名称",     u"规格型号",     u"计量单位",
      u"单价",   u"数量",         u"金额",     u"税率"};
  static constexpr std::array<const char16_t*, 16> kInvoiceRow = {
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
  static constexpr std::array<const char16_t*, 16> kGoodsRow = {
      u"",       u"",   u"",      u"",  u"",    u"",    u"", u"", u"2", u"探头 <10:1>",
      u"PP-510", u"支", u"180.5", u"4", u"722", u"0.13"};
  std::int32_t rows_;
};

// Passes on only the row count; each ActiveSheet call builds a new sheet that the caller owns.
class MemoryWorkbook : public tuvo::Workbook {
 public:
  explicit MemoryWorkbook(std::int32_t rows) : rows_(rows) {}
  std::unique_ptr<tuvo::Worksheet> ActiveSheet() override {
    return std::make_unique<MemorySheet>(rows_);
  }
  void Close() override {}

 private:
  std::int32_t rows_;
};

// Open ignores its path, so the name given to ConvertToXml does not choose the content.
class MemoryApplication : public tuvo::SpreadsheetApplication {
 public:
  explicit MemoryApplication(std::int32_t rows) : rows_(rows) {}
  std::unique_ptr<tuvo::Workbook> Open(const std::string&) override {
    return std::make_unique<MemoryWorkbook>(rows_);
  }
  void Quit() override {}

 private:
  std::int32_t rows_;
};

// Drops progress and keeps just the latest warning or trace text, so that the benchmark can say
// why a conversion failed.
class QuietUi : public tuvo::UserInterface {
 public:
  void ShowWarning(const tuvo::Warning& shown) override { warning = shown.text; }
  void Trace(const std::string& text) override { warning = text; }
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}
  std::string warning;
};

// Items are data rows.
void BM_ConvertVatInMemory(benchmark::State& state) {
  const auto rows = static_cast<std::int32_t>(state.range(0));
  const tuvo::SpreadsheetFactory factory = [rows] {
    return std::make_unique<MemoryApplication>(rows);
  };
  for (auto _ : state) {
    // A new object for each pass, so a message cannot stem from an earlier one.
    QuietUi ui;
    const std::int32_t documents = tuvo::ConvertToXml("memory.xlsx", "/dev/null", ui, factory);
    // Rounds up, as a started group of three is already a document: 1000 rows hold 333 full groups
    // and one more row, and 1002 / 3 = 334. Stopping on a wrong count keeps a failed conversion
    // from being timed as a fast one.
    if (documents != (rows + 2) / 3) {
      state.SkipWithError(("conversion failed: " + ui.warning).c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ConvertVatInMemory)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One element line written to the output file; items are lines.
void BM_OutputFileWriteLine(benchmark::State& state) {
  tuvo::OutputFile file;
  // Opened once and completed after the loop, so the timing covers only the WriteLine calls.
  file.Open("/dev/null", "");
  // Hex escapes make the bytes independent of this source file's encoding. Such an escape runs on
  // while hex digits follow; here the angle bracket ends the last one.
  const std::string line = "    <Spmc>\xCA\xFD\xD7\xD6\xCA\xBE\xB2\xA8\xC6\xF7</Spmc>";
  for (auto _ : state) file.WriteLine(line);
  file.Complete();
  state.SetItemsProcessed(state.iterations());
  // Counts two bytes per call beyond the text, and is computed from line.size() rather than
  // measured from the file.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size() + 2));
}
BENCHMARK(BM_OutputFileWriteLine);

}  // namespace
