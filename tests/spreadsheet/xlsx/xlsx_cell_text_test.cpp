// The text of a cell as Excel hands it over: strings (shared, inline, rich,
// phonetic, escaped), numbers, dates, currency, booleans, error values and
// formulas through their stored results.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"

namespace tuvo {
namespace {

using testing::FailureOf;
using testing::OpenActiveSheet;
using testing::ScratchDir;
using testing::WorkbookWriter;

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

// Strings are written as shared strings, or inline as writers in a
// constant-memory mode do.
class XlsxStrings : public ::testing::TestWithParam<bool> {
 protected:
  WorkbookWriter::Options Options() const { return WorkbookWriter::Options{GetParam()}; }
};

TEST_P(XlsxStrings, PlainRichAndEscapedTextReadAsWritten) {
  ScratchDir dir;
  const std::string path = dir.File("strings.xlsx");
  {
    WorkbookWriter writer(path, Options());
    lxw_worksheet* sheet = writer.AddSheet("Text");
    worksheet_write_string(sheet, 0, 0, "增值税发票数据", nullptr);
    worksheet_write_string(sheet, 1, 0, "  spaces kept  ", nullptr);
    worksheet_write_string(sheet, 2, 0, "line 1\nline 2", nullptr);
    worksheet_write_string(sheet, 3, 0, "cr\r\nlf", nullptr);  // the writer stores CR as _x000D_
    worksheet_write_string(sheet, 4, 0, "emoji \xF0\x9F\x8D\xA3", nullptr);
    if (!GetParam()) {  // libxlsxwriter writes rich strings to the shared table only
      lxw_rich_string_tuple bold{writer.Bold(), const_cast<char*>("漢")};
      lxw_rich_string_tuple plain{nullptr, const_cast<char*>("字 ")};
      lxw_rich_string_tuple* runs[] = {&bold, &plain, nullptr};
      worksheet_write_rich_string(sheet, 5, 0, runs, nullptr);
    }
    writer.Close();
  }
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  EXPECT_EQ(open.Cell(1, 1), "增值税发票数据");
  EXPECT_EQ(open.Cell(2, 1), "  spaces kept  ");
  EXPECT_EQ(open.Cell(3, 1), "line 1\nline 2");
  EXPECT_EQ(open.Cell(4, 1), "cr\r\nlf");
  EXPECT_EQ(open.Cell(5, 1), "emoji \xF0\x9F\x8D\xA3");
  if (!GetParam()) {
    EXPECT_EQ(open.Cell(6, 1), "漢字 ");
  }
}

// String items as other writers and Excel itself store them, put in place of
// what libxlsxwriter wrote: each item's XML and the text Excel shows.
struct StringItem {
  const char* xml;  // the content of <si> or <is>
  const char* text;
};
const StringItem kItems[] = {
    {"<t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>カンジ</t></rPh><phoneticPr fontId=\"1\"/>", "漢字"},
    {"<r><t>漢字</t></r><r><rPr><color rgb=\"FFFF0000\"/></rPr><t>withColor</t></r>"
     "<rPh sb=\"0\" eb=\"2\"><t>カンジ</t></rPh><phoneticPr fontId=\"1\" type=\"noConversion\"/>",
     "漢字withColor"},
    {"<t>  trimmed\t</t>", "trimmed"},
    {"<t>&#x9;references too&#xA;</t>", "references too"},
    {"<t xml:space=\"preserve\">  kept </t>", "  kept "},
    {"<r><t>hello</t></r><r><rPr><b/></rPr><t> </t></r><r><t>world</t></r>", "hello world"},
    {"<t>_x005F_x000D_ is literal, _x000d_ a CR, _xd_ and _x00G1_ stay, _x00e9__x4E2D_</t>",
     "_x000D_ is literal, \r a CR, _xd_ and _x00G1_ stay, é中"},
    {"<t>ABC_x000D_\nDEF</t>", "ABC\r\nDEF"},
    {"<t/>", ""},
    {"<t>課きく\xE3\x80\x80毛こ</t><rPh sb=\"0\" eb=\"1\"><t>か</t></rPh>",
     "課きく\xE3\x80\x80毛こ"},
};

TEST_P(XlsxStrings, PhoneticRunsWhitespaceAndEscapesFollowExcel) {
  ScratchDir dir;
  const std::string path = dir.File("items.xlsx");
  const std::size_t count = std::size(kItems);
  {
    WorkbookWriter writer(path, Options());
    lxw_worksheet* sheet = writer.AddSheet("Items");
    for (std::size_t i = 0; i < count; ++i) {
      const std::string marker = "item" + std::to_string(i) + "marker";
      worksheet_write_string(sheet, static_cast<lxw_row_t>(i), 0, marker.c_str(), nullptr);
    }
    writer.Close();
  }
  const std::string part = GetParam() ? kSheetPart : "xl/sharedStrings.xml";
  testing::RewriteZipPart(path, part, [&](std::string xml) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::string marker = "<t>item" + std::to_string(i) + "marker</t>";
      const std::size_t at = xml.find(marker);
      if (at == std::string::npos) throw std::runtime_error("no " + marker);
      xml.replace(at, marker.size(), kItems[i].xml);
    }
    return xml;
  });
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(open.Cell(static_cast<std::int32_t>(i + 1), 1), kItems[i].text) << kItems[i].xml;
  }
}

INSTANTIATE_TEST_SUITE_P(SharedAndInline, XlsxStrings, ::testing::Bool(),
                         [](const auto& param_info) {
                           return param_info.param ? "Inline" : "Shared";
                         });

// One column of values, each under a number format, and the text each must give.
struct ValueCase {
  double value;
  const char* format;  // a format code, "" for General, or "#id" for a built-in id
  const char* text;
};

void CheckValues(const std::vector<ValueCase>& cases, bool date1904) {
  ScratchDir dir;
  const std::string path = dir.File("values.xlsx");
  {
    WorkbookWriter writer(path);
    lxw_worksheet* sheet = writer.AddSheet("Values");
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::string format = cases[i].format;
      lxw_format* cell_format = nullptr;
      if (!format.empty() && format[0] == '#' && format.size() > 1 &&
          std::isdigit(static_cast<unsigned char>(format[1]))) {
        cell_format = writer.BuiltinFormat(std::stoi(format.substr(1)));
      } else if (!format.empty()) {
        cell_format = writer.NumberFormat(format);
      }
      worksheet_write_number(sheet, static_cast<lxw_row_t>(i), 0, cases[i].value, cell_format);
    }
    writer.Close();
  }
  if (date1904) {
    testing::ReplaceInZipPart(path, "xl/workbook.xml", "<workbookPr ",
                              "<workbookPr date1904=\"1\" ");
  }
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(open.Cell(static_cast<std::int32_t>(i + 1), 1), cases[i].text)
        << "value " << cases[i].value << " under format \"" << cases[i].format << "\"";
  }
}

TEST(XlsxValues, NumbersGiveFifteenSignificantDigits) {
  CheckValues({{0.56789, "", "0.56789"},
               {5.6789e-5, "", "0.000056789"},
               {5.6789e-11, "", "0.000000000056789"},
               {5.6789e-12, "", "5.6789E-12"},
               {3.14159265359, "", "3.14159265359"},
               {std::numbers::pi, "", "3.14159265358979"},
               {1e8, "", "100000000"},
               {999999999999999, "", "999999999999999"},
               {1e15, "", "1E+15"},
               {1.2e15, "", "1.2E+15"},
               {1e16, "", "1E+16"},
               {123456789012345678.0, "", "1.23456789012346E+17"},
               {0.1 + 0.2, "", "0.3"},
               {1.0 / 3, "", "0.333333333333333"},
               {-1234.5, "", "-1234.5"},
               {42, "0.00", "42"},
               {0.125, "0%", "0.125"},
               {1.12345, "#,##0.00", "1.12345"}},
              false);
}

TEST(XlsxValues, DateFormatsGiveDatesInBothDateSystems) {
  const std::vector<ValueCase> dates = {
      {42005, "#14", "2015/1/1"},
      {42005.5, "#22", "2015/1/1 12:00:00"},
      {42005, "yyyy/m/d", "2015/1/1"},
      {42005, "yyyy\"年\"m\"月\"d\"日\"", "2015/1/1"},
      {42005, "#31", "2015/1/1"},  // a Chinese built-in date, stored without its code
      {42005, "[$-804]yyyy\"年\"m\"月\"", "2015/1/1"},
      {0.75, "#22", "18:00:00"},
      {1, "#14", "1899/12/31"},
      {60, "#14", "1900/2/28"},
      {61, "#14", "1900/3/1"},
      {0.5, "h:mm", "0.5"},  // a time alone is a plain number
  };
  CheckValues(dates, false);
  CheckValues({{0, "#14", "1904/1/1"}, {42005, "yyyy/m/d", "2019/1/2"}, {42005, "", "42005"}},
              true);
}

TEST(XlsxValues, CurrencyFormatsRoundToFourDecimals) {
  CheckValues({{1.12345, "¥#,##0.00", "1.1235"},
               {1.23456789, "\"¥\"#,##0.00", "1.2346"},
               {1.5, "[$¥-804]#,##0.00", "1.5"},
               {-2.00004, "#7", "-2"},
               {1.12345, "#,##0.00", "1.12345"}},
              false);
}

// A row of typed cells: booleans, formulas with stored results, an error value
// and a formula without a stored result.
std::string WriteTypedRow(const ScratchDir& dir) {
  const std::string path = dir.File("typed.xlsx");
  {
    WorkbookWriter writer(path);
    lxw_worksheet* sheet = writer.AddSheet("Data");
    worksheet_write_boolean(sheet, 1, 0, 1, nullptr);
    worksheet_write_boolean(sheet, 1, 1, 0, nullptr);
    worksheet_write_formula_num(sheet, 1, 2, "=1+2", nullptr, 3);
    worksheet_write_formula_str(sheet, 1, 3, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_formula_str(sheet, 1, 4, "=1/0", nullptr, "#DIV/0!");
    worksheet_write_formula_num(sheet, 1, 5, "=NOW()", nullptr, 12345);
    worksheet_write_number(sheet, 1, 6, 42005.5, writer.BuiltinFormat(22));
    worksheet_write_formula_str(sheet, 1, 7, "=\" padded \"", nullptr, " padded ");
    writer.Close();
  }
  testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
    // E2 holds an error value; F2's result was never stored; G2 is an ISO date.
    const auto replace = [&](const std::string& from, const std::string& to) {
      const std::size_t at = xml.find(from);
      if (at == std::string::npos) throw std::runtime_error("no " + from);
      xml.replace(at, from.size(), to);
    };
    replace("<c r=\"E2\" t=\"str\">", "<c r=\"E2\" t=\"e\">");
    replace("<v>12345</v>", "");
    replace("<v>42005.5</v>", "<v>2015-01-01T12:00:00</v>");
    replace("<c r=\"G2\" s=\"1\">", "<c r=\"G2\" s=\"1\" t=\"d\">");
    return xml;
  });
  return path;
}

TEST(XlsxValues, BooleansFormulasAndIsoDates) {
  ScratchDir dir;
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), WriteTypedRow(dir));
  EXPECT_EQ(open.Rows(), 1);
  EXPECT_EQ(open.Cell(2, 1), "-1");
  EXPECT_EQ(open.Cell(2, 2), "0");
  EXPECT_EQ(open.Cell(2, 3), "3");
  EXPECT_EQ(open.Cell(2, 4), "ab");
  EXPECT_EQ(open.Cell(2, 7), "2015/1/1 12:00:00");
  // A stored string result follows the whitespace rule of <t>: without
  // xml:space="preserve" its outer blanks are dropped.
  EXPECT_EQ(open.Cell(2, 8), "padded");
}

TEST(XlsxValues, ErrorValuesAndMissingResultsFailOnlyWhenRead) {
  ScratchDir dir;
  const std::string path = WriteTypedRow(dir);
  auto open = OpenActiveSheet(FileSpreadsheetFactory(), path);
  // Reading the neighbours first: a cell fails only when it is read.
  EXPECT_EQ(open.Cell(2, 4), "ab");
  EXPECT_EQ(open.Cell(2, 7), "2015/1/1 12:00:00");

  auto failure = FailureOf([&] { open.Cell(2, 5); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kCellValue);
  EXPECT_EQ(
      failure->description(),
      path +
          ": sheet \"Data\", cell E2: the cell holds the error value #DIV/0!, which has no text");

  failure = FailureOf([&] { open.Cell(2, 6); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kCellValue);
  EXPECT_NE(failure->description().find(path + ": sheet \"Data\", cell F2: "), std::string::npos);
  EXPECT_NE(failure->description().find("formula whose result was never stored"),
            std::string::npos);

  // The row is still there for the cells after it.
  EXPECT_EQ(open.Cell(2, 1), "-1");
}

}  // namespace
}  // namespace tuvo
