// The VAT invoice data document (kind 1): grouping of rows into invoices and
// goods lines, the row classes, and the count line rewritten at byte 52.
#include "engine/vat_invoice_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/causes.h"
#include "engine/convert_to_xml.h"
#include "engine/output_file.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

// With their line ends these lines take 39, 6 and 9 bytes, 54 in all, so the count line starts at
// byte 54 and the line end before it at byte 52. Changing any of them moves the offset of the
// rewrite.
const std::string kHeadBeforeCount =
    Crlf({R"(<?xml version="1.0" encoding="GBK" ?>)", "<Kp>", " <Fpxx>"});

FakeSpreadsheet& WithHeader(FakeSpreadsheet& sheet) {
  PutTitleAndHeader(sheet, VatSheet());
  return sheet;
}

// Counts whole lines only, by requiring a line end on both sides; a first line of the text is
// therefore not counted. The search resumes one byte after a hit, not behind it, because two equal
// neighbouring lines share the line end between them.
std::size_t CountLines(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n" + line + "\r\n"); at != std::string::npos;
       at = text.find("\r\n" + line + "\r\n", at + 1)) {
    ++count;
  }
  return count;
}

TEST(VatInvoiceDocument, HeadIsWrittenWithTheCountLineAtItsFixedBytes) {
  // The placeholder line as written before the rows, and the head of a
  // completed one-invoice document after the count was rewritten at byte 52.
  EXPECT_EQ(std::string_view(kVatCountPlaceholderLine), " <Zsl>0</Zsl>      ");
  EXPECT_EQ(kVatCountRewriteOffset, kHeadBeforeCount.size() - 2);  // the line end before it
  FakeSpreadsheet sheet;
  WithHeader(sheet);
  PutMarkedRow(sheet, 5, 16);
  const Outcome run = ConvertSheet(sheet);
  ASSERT_EQ(run.result, 1);
  // 84 bytes reach exactly to the end of the " <Fpsj>" line: 54 before the count, 15 for the new
  // count line, 6 for the four left-over blanks with their line end, and 9 for " <Fpsj>".
  const std::string head = run.file.value().substr(0, 84);
  EXPECT_EQ(head, kHeadBeforeCount + Crlf({" <Zsl>1</Zsl>", "    ", " <Fpsj>"}));
  EXPECT_EQ(head.substr(0, 37), R"(<?xml version="1.0" encoding="GBK" ?>)");
  EXPECT_EQ(head.substr(52, 2), "\r\n");  // the rewrite starts here
  EXPECT_EQ(head.substr(54, 6), " <Zsl>");
  EXPECT_EQ(head.substr(60, 1), "1");
  EXPECT_EQ(head.substr(75, 7), " <Fpsj>");
}

struct CountCase {
  std::int32_t count;
  // Expected text from the count line through the " <Fpsj>" line, including what is left of the
  // placeholder.
  std::string lines_after_fpxx;
};

// The rewrite covers the line end at byte 52, the new count line and a line end of its own, while
// the placeholder line with its line end reaches to byte 74. Count 3 takes 17 bytes and leaves
// four blanks and a line end. Each further digit uses up one more byte: five digits leave an empty
// line, six leave only the LF, and seven fill the space exactly. The file never changes its
// length.
TEST(VatInvoiceDocument, CountRewriteLeavesTheRestOfThePlaceholderLine) {
  const CountCase cases[] = {
      {3, " <Zsl>3</Zsl>\r\n    \r\n <Fpsj>\r\n"},
      {10, " <Zsl>10</Zsl>\r\n   \r\n <Fpsj>\r\n"},
      {125, " <Zsl>125</Zsl>\r\n  \r\n <Fpsj>\r\n"},
      {1000, " <Zsl>1000</Zsl>\r\n \r\n <Fpsj>\r\n"},
      {99999, " <Zsl>99999</Zsl>\r\n\r\n <Fpsj>\r\n"},
      {100000, " <Zsl>100000</Zsl>\r\n\n <Fpsj>\r\n"},  // a lone LF before " <Fpsj>"
      {9999999, " <Zsl>9999999</Zsl>\r\n <Fpsj>\r\n"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.count);
    // Writes the lines straight to an OutputFile, so that a count in the millions needs no sheet
    // with as many rows.
    ScratchDir dir;
    OutputFile out;
    out.Open(dir.File("out.xml"), dir.File("book.xlsx"));
    for (const char* line : {R"(<?xml version="1.0" encoding="GBK" ?>)", "<Kp>", " <Fpxx>"}) {
      out.WriteLine(line);
    }
    out.WriteLine(kVatCountPlaceholderLine);
    out.WriteLine(" <Fpsj>");
    out.WriteLine(" </Fpsj>");
    out.OverwriteAt(kVatCountRewriteOffset, VatCountRewrite(c.count));
    out.Complete();
    EXPECT_EQ(ReadWholeFile(dir.File("out.xml")),
              kHeadBeforeCount + c.lines_after_fpxx + " </Fpsj>\r\n");
  }
}

// Seven digits make a rewrite of 23 bytes, which ends on byte 74. An eighth would land on byte 75,
// the first of the " <Fpsj>" line. Negative counts are refused as well.
TEST(VatInvoiceDocument, CountOfMoreThanSevenDigitsIsRefusedRatherThanOverwritingTheNextLine) {
  EXPECT_NO_THROW(VatCountRewrite(9'999'999));
  EXPECT_THROW(VatCountRewrite(10'000'000), OutputFileError);
  EXPECT_THROW(VatCountRewrite(2'147'483'647), OutputFileError);
  EXPECT_THROW(VatCountRewrite(-1), OutputFileError);
}

// A row with both column 2 and column 3 empty adds a goods line to the invoice above it instead of
// starting a new one. Three data rows thus give two invoices, and the result is the number of
// invoices, not of rows.
TEST(VatInvoiceDocument, GoodsRowsJoinTheInvoiceAbove) {
  FakeSpreadsheet sheet;
  WithHeader(sheet);
  PutMarkedRow(sheet, 5, 16);
  sheet.SetRow(6, {u"", u"", u"", u"", u"", u"", u"", u"", u"2", u"螺丝", u"M8", u"个", u"0.5",
                   u"100", u"50", u"0.17"});
  PutMarkedRow(sheet, 7, 16);
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 2);
  EXPECT_TRUE(run.ui.warnings.empty());
  EXPECT_EQ(run.file,
            ExpectedDocument(InvoiceKind::kVatInvoice, 2)
                .Row(MarkedTexts(5))
                .Line(TextsFrom(9, {"2", "\xC2\xDD\xCB\xBF", "M8", "\xB8\xF6",  // 螺丝, 个
                                    "0.5", "100", "50", "0.17"}))
                .Row(MarkedTexts(7))
                .Text());
}

// The used range decides where reading ends, not the last filled cell. Row 6 is empty but inside
// the range, so it counts as a goods row and is written with empty fields.
TEST(VatInvoiceDocument, EmptyRowsAtTheBottomBecomeEmptyGoodsLines) {
  FakeSpreadsheet sheet;
  WithHeader(sheet);
  PutMarkedRow(sheet, 5, 16);
  sheet.SetUsedRows(6);
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.file, ExpectedDocument(InvoiceKind::kVatInvoice, 1)
                          .Row(MarkedTexts(5))
                          .Line(TextsFrom(9, {}))
                          .Text());
}

TEST(VatInvoiceDocument, ReadsOnlyTheTitleTheHeaderAndTheColumnsItUses) {
  FakeSpreadsheet sheet;
  WithHeader(sheet);
  for (std::int32_t row = 1; row <= 7; ++row) sheet.SetCell(row, 17, u"never read");
  sheet.SetRow(2, {u"", u"row 2"});
  PutMarkedRow(sheet, 5, 16);
  // A goods row: a document number in column 1 and texts in columns 4 to 8,
  // however long, are ignored.
  sheet.SetRow(6, {u"D-6", u"", u"", std::u16string(500, u'x'), u"x", u"x", u"x", u"x", u"1"});
  PutMarkedRow(sheet, 7, 16);
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, 2);
  for (std::int32_t row = 1; row <= 7; ++row) EXPECT_FALSE(sheet.WasRead(row, 17)) << row;
  // Only the first title cell is read, and rows 2 and 3 are skipped entirely. Row 6 shows the
  // order of work: columns 2 and 3 are read to classify the row, then only the goods columns from
  // 9 on. The 500 characters in column 4, whose limit is 100 bytes, would stop the run if that
  // cell were checked.
  for (int column = 1; column <= 16; ++column) {
    EXPECT_EQ(sheet.WasRead(1, column), column == 1) << column;
    EXPECT_FALSE(sheet.WasRead(2, column)) << column;
    EXPECT_FALSE(sheet.WasRead(3, column)) << column;
    EXPECT_EQ(sheet.WasRead(6, column), column == 2 || column == 3 || column >= 9) << column;
  }
  EXPECT_EQ(run.file->find("D-6"), std::string::npos);
}

struct RowClassCase {
  const char* what;
  // Applied after row 5 has been filled with marked texts, so a case may also overwrite row 5
  // itself.
  std::vector<std::pair<std::int32_t, std::vector<std::u16string>>> rows;  // after marked row 5
  std::int32_t result;
  std::string warning;  // empty: none
  std::string expected_fragment;
};

// A text in column 2 starts an invoice. With column 2 empty, a text in column 3 is an error, and
// so is row 5 with both empty, since there is no invoice above for it to join. Later rows with
// both empty are goods rows. The test is on the raw text: blanks are not trimmed, and an ampersand
// counts before it is escaped to &amp;amp;.
TEST(VatInvoiceDocument, ClassifiesRowsByTheRawTextOfColumnsTwoAndThree) {
  const RowClassCase cases[] = {
      {"row 5 without a buyer name",
       {{5, {u"", u"", u""}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 5),
       ""},
      {"row 5 with only a tax number",
       {{5, {u"", u"", u"91110000"}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 5),
       ""},
      {"a later row with a tax number and no buyer name",
       {{6, {u"", u"", u""}}, {7, {u"", u"", u"91110000"}}, {8, {u"", u"b", u""}}},
       -1,
       tuvo::FirstLine(tuvo::Cause::kNameMissing, 7),
       ""},
      {"a buyer name of blanks starts an invoice",
       {{6, {u"", u"  "}}},
       2,
       "",
       "  <Skr>r5c8</Skr>\r\n  <Spxx>\r\n   <Sph>\r\n    <Xh>r5c9</Xh>\r\n    <Spmc>r5c10</Spmc>"
       "\r\n    <Ggxh>r5c11</Ggxh>\r\n    <Jldw>r5c12</Jldw>\r\n    <Dj>r5c13</Dj>\r\n    "
       "<Sl>r5c14</Sl>\r\n    <Je>r5c15</Je>\r\n    <Slv>r5c16</Slv>\r\n   </Sph>\r\n  "
       "</Spxx>\r\n </Fp>\r\n <Fp>\r\n  <Djh></Djh >\r\n  <Gfmc>  </Gfmc>\r\n"},
      {"a buyer name of one ampersand is not empty",
       {{6, {u"", u"&"}}},
       2,
       "",
       "\r\n  <Gfmc>&amp;</Gfmc>\r\n"},
  };
  for (const RowClassCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSpreadsheet sheet;
    WithHeader(sheet);
    PutMarkedRow(sheet, 5, 16);
    for (const auto& [row, texts] : c.rows) sheet.SetRow(row, texts);
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, c.result);
    if (c.warning.empty()) {
      EXPECT_TRUE(run.ui.warnings.empty());
      EXPECT_NE(run.file->find(c.expected_fragment), std::string::npos) << *run.file;
    } else {
      EXPECT_EQ(run.ui.warnings, std::vector<std::string>{c.warning});
      EXPECT_FALSE(run.file.has_value());  // no document was put in place
      // The run stopped at the faulty row.
      const std::int32_t last_row = sheet.cell_reads().back().first;
      // The last cell read must lie in the row the warning names. In the third case that is row 7,
      // which proves that row 8, though it holds a buyer name, was not reached.
      EXPECT_EQ(run.ui.warnings[0], tuvo::FirstLine(tuvo::Cause::kNameMissing, last_row));
    }
  }
}

// Runs whole conversions, where the count is known only after the last row and replaces the
// placeholder then.
TEST(VatInvoiceDocument, CountLineHoldsTwoAndThreeDigitCounts) {
  struct Case {
    std::int32_t invoices;
    std::string count_lines;
  };
  const Case cases[] = {
      {10, " <Zsl>10</Zsl>\r\n   \r\n <Fpsj>\r\n"},
      {125, " <Zsl>125</Zsl>\r\n  \r\n <Fpsj>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoices);
    FakeSpreadsheet sheet;
    WithHeader(sheet);
    for (std::int32_t row = 5; row < 5 + c.invoices; ++row) PutMarkedRow(sheet, row, 16);
    const Outcome run = ConvertSheet(sheet);
    EXPECT_EQ(run.result, c.invoices);
    const std::string& file = run.file.value();
    EXPECT_EQ(file.substr(0, kHeadBeforeCount.size() + c.count_lines.size()),
              kHeadBeforeCount + c.count_lines);
    EXPECT_EQ(CountLines(file, " <Fp>"), static_cast<std::size_t>(c.invoices));
    EXPECT_EQ(CountLines(file, " </Fp>"), static_cast<std::size_t>(c.invoices));
    // Data starts at row 5, so the last of n invoices stands in row 4 + n: row 14 for ten. The
    // blank in "</Djh >" belongs to the expected output.
    const std::string last_djh = "  <Djh>" + MarkBytes(4 + c.invoices, 1) + "</Djh >";
    EXPECT_EQ(CountLines(file, last_djh), 1u);
    EXPECT_TRUE(file.ends_with(Crlf({"  </Spxx>", " </Fp>", " </Fpsj>", " </Fpxx>", "</Kp>"})));
  }
}

// Each cell is checked as it is read, from left to right, so the run ends at the first text that
// is too long: column 11 of the same row and the next row stay unread.
TEST(VatInvoiceDocument, OverLongGoodsNameInAGoodsRowNamesItsRowColumnAndLimit) {
  FakeSpreadsheet sheet;
  WithHeader(sheet);
  PutMarkedRow(sheet, 5, 16);
  // Columns 2 and 3 stay empty, which makes rows 6 to 9 goods rows of the invoice in row 5. The
  // warning must still give the sheet row, 9, and not the position within the invoice.
  for (std::int32_t row = 6; row <= 9; ++row) sheet.SetCell(row, 9, u"1");
  // One byte over the limit of 100 for column 10.
  sheet.SetCell(9, 10, std::u16string(101, u'g'));
  sheet.SetUsedRows(12);
  const Outcome run = ConvertSheet(sheet);
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.ui.warnings,
            std::vector<std::string>{tuvo::FirstLine(tuvo::Cause::kFieldTooLong, 9, 10, 100)});
  EXPECT_FALSE(run.file.has_value());  // no document was put in place
  EXPECT_FALSE(sheet.WasRead(9, 11));
  EXPECT_FALSE(sheet.WasRead(10, 2));
}

}  // namespace
}  // namespace tuvo::testing
