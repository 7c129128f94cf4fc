// The path every written value takes, for each kind: read, EscapeXml, GBK,
// the byte limit of its column, then the element line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/convert_to_xml.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

// Runs ConvertToXml on a sheet with one data row, once for each value in a table, and checks the
// exact bytes written or the refusal. A case puts its text in one column; a value within the limit
// must appear as a full element line, and one over it must give the length warning and leave no
// output file. Lengths are counted after escaping and in GBK, so the table sits right at the
// limits from both sides. The two Repeat helpers build long values, this one for the UTF-16 text
// of the cell.
std::u16string Repeat(std::u16string_view text, int times) {
  std::u16string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Counterpart for the expected output, which is compared as GBK bytes; a piece may therefore be
// half of nothing printable and is repeated as it stands.
std::string Repeat(std::string_view bytes, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += bytes;
  return result;
}

// One value and its outcome. `line` decides which branch of the test applies, so an accepted case
// must give its line even when the value is empty, as in <sfzhm></sfzhm>.
struct ValueCase {
  const char* what;
  InvoiceKind kind;
  int column;
  std::u16string text;
  // The element line written for a value within its limit; empty when the
  // value is over its limit, which then gives the length warning.
  std::string line;
  // Compared only when the value is refused. The buyer tax number has 0 because it has no limit,
  // and its 500 pairs grow to 4000 bytes unhindered.
  int limit;  // for the warning
};

// Two bytes in GBK, so 40 of them fill the 80 bytes of the consignee column exactly and a 41st
// makes 82.
const std::string kYun = "\xD4\xCB";  // 运

TEST(CellTextPath, WritesValuesWithinTheLimitAndRejectsValuesOneByteOver) {
  // An ampersand grows from 1 byte to 5, a quotation mark or apostrophe to 6, and < or > to 4. So
  // 97 letters and an ampersand make 102 bytes and are refused at 100, while 95 and an ampersand
  // make exactly 100 and pass. Likewise 33 Chinese characters and a quotation mark are 66 + 6 =
  // 72. The expected lines keep the format's own spacing, such as the blank in </djh > and the
  // deeper indent of <xmmc>.
  const ValueCase cases[] = {
      {"4 Chinese characters are 8 bytes", InvoiceKind::kVatInvoice, 7, u"复核人甲",
       "  <Fhr>\xB8\xB4\xBA\xCB\xC8\xCB\xBC\xD7</Fhr>", 8},
      {"5 Chinese characters are 10 bytes", InvoiceKind::kVatInvoice, 7, u"五个汉字啊", "", 8},
      {"98 bytes with an ampersand are 102 escaped", InvoiceKind::kVatInvoice, 2,
       std::u16string(97, u'a') + u"&", "", 100},
      {"the same 98 bytes without it", InvoiceKind::kVatInvoice, 2, std::u16string(98, u'a'),
       "  <Gfmc>" + std::string(98, 'a') + "</Gfmc>", 100},
      {"exactly 100 bytes after escaping", InvoiceKind::kVatInvoice, 2,
       std::u16string(95, u'a') + u"&", "  <Gfmc>" + std::string(95, 'a') + "&amp;</Gfmc>", 100},
      {"no limit on the buyer tax number", InvoiceKind::kVatInvoice, 3, Repeat(u"<>", 500),
       "  <Gfsh>" + Repeat("&lt;&gt;", 500) + "</Gfsh>", 0},
      {"a line feed inside a value", InvoiceKind::kVatInvoice, 6, u"a\nb", "  <Bz>a\r\nb</Bz>",
       240},
      {"27 bytes with an ampersand are 31 escaped", InvoiceKind::kFreightInvoice, 1,
       std::u16string(26, u'1') + u"&", "", 30},
      {"exactly 30 bytes after escaping", InvoiceKind::kFreightInvoice, 1,
       std::u16string(25, u'1') + u"&", "  <djh>" + std::string(25, '1') + "&amp;</djh >", 30},
      {"40 Chinese characters are 80 bytes", InvoiceKind::kFreightInvoice, 4, Repeat(u"运", 40),
       "  <shrmc>" + Repeat(kYun, 40) + "</shrmc>", 80},
      {"41 Chinese characters are 82 bytes", InvoiceKind::kFreightInvoice, 4, Repeat(u"运", 41), "",
       80},
      {"three quotation marks and two letters are 20 bytes", InvoiceKind::kFreightInvoice, 17,
       u"\"\"\"ab", "   <xmmc>&quot;&quot;&quot;ab</xmmc>", 20},
      {"three quotation marks and three letters are 21 bytes", InvoiceKind::kFreightInvoice, 17,
       u"\"\"\"abc", "", 20},
      {"a consignee A&B", InvoiceKind::kFreightInvoice, 4, u"A&B", "  <shrmc>A&amp;B</shrmc>", 80},
      {"a line feed in a fee item", InvoiceKind::kFreightInvoice, 17, u"\n", "   <xmmc>\r\n</xmmc>",
       20},
      {"33 Chinese characters and a quotation mark are 72 bytes", InvoiceKind::kVehicleInvoice, 4,
       Repeat(u"车", 33) + u"\"", "  <gfdwmc>" + Repeat("\xB3\xB5", 33) + "&quot;</gfdwmc>", 72},
      {"34 Chinese characters and an apostrophe are 74 bytes", InvoiceKind::kVehicleInvoice, 4,
       Repeat(u"车", 34) + u"'", "", 72},
      {"19 letters and a less-than sign are 23 bytes", InvoiceKind::kVehicleInvoice, 14,
       std::u16string(19, u'V') + u"<", "  <clsbdh>" + std::string(19, 'V') + "&lt;</clsbdh>", 23},
      {"22 letters and a greater-than sign are 26 bytes", InvoiceKind::kVehicleInvoice, 14,
       std::u16string(22, u'V') + u">", "", 23},
      {"leading and trailing blanks count", InvoiceKind::kVehicleInvoice, 3, u" 123456 ",
       "  <fphm> 123456 </fphm>", 8},
      {"leading and trailing blanks count, one over", InvoiceKind::kVehicleInvoice, 3, u" 1234567 ",
       "", 8},
      {"4 Chinese characters in a column of 8", InvoiceKind::kVehicleInvoice, 23, u"甲乙丙丁",
       "  <dw>\xBC\xD7\xD2\xD2\xB1\xFB\xB6\xA1</dw>", 8},
      {"a character without a GBK code is one question mark", InvoiceKind::kVehicleInvoice, 9,
       u"\u0E01", "  <cd>?</cd>", 32},
      {"a line feed in an address", InvoiceKind::kVehicleInvoice, 18, u"路\n号",
       "  <dz>\xC2\xB7\r\n\xBA\xC5</dz>", 80},
      {"an empty cell", InvoiceKind::kVehicleInvoice, 5, u"", "  <sfzhm></sfzhm>", 22},
  };
  // Each case gets its own folder and sheet, so a file left by an accepted case cannot be taken
  // for the output of a refused one.
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SheetTemplate& layout = SheetOf(c.kind);
    ScratchDir dir;
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, layout);
    PutMarkedRow(sheet, layout.first_data_row, layout.columns());
    // Set after the marked row, so that the text of the case is what remains in its cell; the
    // other columns keep their marks.
    sheet.SetCell(layout.first_data_row, c.column, c.text);
    RecordingUi ui;
    const std::int32_t result = ConvertToXml("book.xlsx", dir.File("out.xml"), ui, sheet.Factory());
    const std::optional<std::string> file = ReadWholeFile(dir.File("out.xml"));
    if (c.line.empty()) {
      EXPECT_EQ(result, -1);
      // Comparing the whole vector also proves that there was one warning and no more, naming the
      // row, the column and the limit.
      EXPECT_EQ(ui.warnings,
                std::vector<std::string>{tuvo::FirstLine(
                    tuvo::Cause::kFieldTooLong, layout.first_data_row, c.column, c.limit)});
      EXPECT_FALSE(file.has_value());
      // Nothing is read after the failing cell.
      EXPECT_EQ(sheet.cell_reads().back(), std::pair(layout.first_data_row, c.column));
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(ui.warnings.empty());
      // Must end the test when there is no file, because the next check dereferences it.
      ASSERT_TRUE(file.has_value());
      // The line breaks on both sides make the match cover the full line, so a cut value, a longer
      // one or a different indent fails.
      EXPECT_NE(file->find("\r\n" + c.line + "\r\n"), std::string::npos) << *file;
    }
  }
}

}  // namespace
}  // namespace tuvo::testing
