// Files that are not workbooks, damaged workbooks and hostile ones: each ends
// in a SpreadsheetError whose description names the file, where it went wrong
// and why; none crashes or hangs.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "spreadsheet/file_spreadsheet.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"

namespace tuvo {
namespace {

using testing::FailureOf;
using testing::ScratchDir;
using testing::WorkbookWriter;

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

// A small sound workbook: shared strings, numbers, a second row.
std::string WriteSound(const std::string& path) {
  WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("Data");
  worksheet_write_string(sheet, 0, 0, "title", nullptr);
  worksheet_write_string(sheet, 1, 0, "name", nullptr);
  worksheet_write_number(sheet, 1, 1, 12.5, nullptr);
  worksheet_write_string(sheet, 2, 0, "other", nullptr);
  writer.Close();
  return path;
}

// Opens the workbook, takes its active sheet, counts its rows and reads the
// first ten columns of each; returns the failure of whichever step failed.
std::optional<SpreadsheetError> FailureOfFullRead(const std::string& path) {
  return FailureOf([&] {
    auto open = testing::OpenActiveSheet(FileSpreadsheetFactory(), path);
    const std::int32_t rows = open.Rows();
    for (std::int32_t row = 1; row <= rows; ++row) {
      for (std::int32_t column = 1; column <= 10; ++column) open.Cell(row, column);
    }
  });
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no " + from);
  return text.replace(at, from.size(), to);
}

struct BadInput {
  const char* name;
  std::function<void(const std::string& path)> make;  // damages a sound workbook at `path`
  SpreadsheetFailure code;
  std::vector<std::string> says;  // parts of the description
};

const BadInput kBadInputs[] = {
    {"TextFile",
     [](const std::string& path) { testing::WriteWholeFile(path, "Attachment not found!\r\n"); },
     SpreadsheetFailure::kNotAWorkbook,
     {"not a workbook", "looks like plain text"}},
    // The details name how every format's files begin, so that a clerk who saved
    // a web page learns that .ods and XML Spreadsheet 2003 files are read too.
    {"WebPage",
     [](const std::string& path) {
       testing::WriteWholeFile(path,
                               "<html><body><table><tr><td>1</td></tr></table></body></html>");
     },
     SpreadsheetFailure::kNotAWorkbook,
     {"not a workbook", "a web page (HTML)", "PK (.xlsx, .xlsm, .ods)", "D0 CF 11 E0 (.xls)",
      "< (.xml)"}},
    {"EmptyFile",
     [](const std::string& path) { testing::WriteWholeFile(path, ""); },
     SpreadsheetFailure::kNotAWorkbook,
     {"empty"}},
    {"CompoundFile",
     [](const std::string& path) {
       testing::WriteWholeFile(
           path, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
     },
     SpreadsheetFailure::kCorrupt,
     {"damaged compound file", "byte order"}},
    {"TruncatedZip",
     [](const std::string& path) {
       const std::string bytes = testing::ReadWholeFile(path).value();
       testing::WriteWholeFile(path, bytes.substr(0, bytes.size() / 2));
     },
     SpreadsheetFailure::kCorrupt,
     {"truncated or damaged"}},
    {"DamagedPartData",
     [](const std::string& path) {
       // The shared strings stored uncompressed, then one letter changed in
       // place behind libzip's back: the XML still parses, the checksum fails.
       testing::WriteZipPart(path, "xl/sharedStrings.xml",
                             testing::ReadZipPart(path, "xl/sharedStrings.xml"),
                             /*compress=*/false);
       std::string bytes = testing::ReadWholeFile(path).value();
       bytes[bytes.find("<t>title</t>") + 4] = 'I';
       testing::WriteWholeFile(path, bytes);
     },
     SpreadsheetFailure::kCorrupt,
     {"part xl/sharedStrings.xml", "checksum"}},
    {"NoPackageRelationships",
     [](const std::string& path) { testing::RemoveZipPart(path, "_rels/.rels"); },
     SpreadsheetFailure::kNotAWorkbook,
     {"_rels/.rels"}},
    {"MissingSheetPart",
     [](const std::string& path) { testing::RemoveZipPart(path, kSheetPart); },
     SpreadsheetFailure::kCorrupt,
     {"sheet \"Data\"", "no part xl/worksheets/sheet1.xml"}},
    {"MissingSharedStrings",
     [](const std::string& path) { testing::RemoveZipPart(path, "xl/sharedStrings.xml"); },
     SpreadsheetFailure::kCorrupt,
     {"no part xl/sharedStrings.xml"}},
    {"WordDocument",
     [](const std::string& path) {
       testing::WriteZipPart(
           path, "xl/workbook.xml",
           "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
           "wordprocessingml/2006/main\"><w:body/></w:document>");
     },
     SpreadsheetFailure::kNotAWorkbook,
     {"part xl/workbook.xml", "<document>", "not a spreadsheet workbook"}},
    {"MalformedSheetXml",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kSheetPart,
                               [](std::string xml) { return Replace(xml, "</row>", "</rov>"); });
     },
     SpreadsheetFailure::kCorrupt,
     {"sheet \"Data\", part xl/worksheets/sheet1.xml: ", "not well-formed XML at line",
      "mismatched tag"}},
    {"CorruptedRelationships",
     [](const std::string& path) {
       testing::RewriteZipPart(path, "_rels/.rels",
                               [](std::string xml) { return Replace(xml, "?>", "?>CORRUPTED"); });
     },
     SpreadsheetFailure::kCorrupt,
     {"part _rels/.rels", "not well-formed XML"}},
    {"DocumentType",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
         return Replace(xml, "?>", "?><!DOCTYPE worksheet SYSTEM \"http://example.com/x.dtd\">");
       });
     },
     SpreadsheetFailure::kCorrupt,
     {"sheet \"Data\", part xl/worksheets/sheet1.xml: ", "document type declaration", "refused"}},
    {"EntityExpansion",
     [](const std::string& path) {
       testing::RewriteZipPart(path, "xl/sharedStrings.xml", [](std::string xml) {
         xml = Replace(xml, "?>",
                       "?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
                       "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>");
         return Replace(xml, "<t>title</t>", "<t>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</t>");
       });
     },
     SpreadsheetFailure::kCorrupt,
     {"part xl/sharedStrings.xml", "document type declaration", "refused"}},
    {"ReferenceBeyondLastColumn",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "r=\"B2\"", "r=\"XFE2\"");
     },
     SpreadsheetFailure::kCorrupt,
     {"sheet \"Data\"", "\"XFE2\"", "beyond the last cell of a sheet, XFD1048576"}},
    {"ReferenceBeyondLastRow",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
         xml = Replace(xml, "<row r=\"3\"", "<row r=\"1048577\"");
         return Replace(xml, "r=\"A3\"", "r=\"A1048577\"");
       });
     },
     SpreadsheetFailure::kCorrupt,
     {"row number \"1048577\"", "beyond the last cell"}},
    {"RowsOutOfOrder",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
         xml = Replace(xml, "<row r=\"3\"", "<row r=\"1\"");
         return Replace(xml, "r=\"A3\"", "r=\"A1\"");
       });
     },
     SpreadsheetFailure::kCorrupt,
     {"row 1 comes after row 2"}},
    {"SharedStringIndexBeyondTable",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<c r=\"A2\" t=\"s\"><v>1</v>",
                                 "<c r=\"A2\" t=\"s\"><v>99</v>");
     },
     SpreadsheetFailure::kCorrupt,
     {"sheet \"Data\", cell A2", "shared string 99", "has 3"}},
    {"UnknownCellType",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<c r=\"B2\">", "<c r=\"B2\" t=\"q\">");
     },
     SpreadsheetFailure::kCorrupt,
     {"cell B2", "t=\"q\""}},
    {"NumberThatIsNot",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<v>12.5</v>", "<v>12,5</v>");
     },
     SpreadsheetFailure::kCorrupt,
     {"cell B2", "\"12,5\" is not a number"}},
    {"ZipBomb",
     [](const std::string& path) {
       // 24 MiB of blanks inside the sheet compress about a thousandfold.
       testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
         return Replace(xml, "<sheetData>", "<sheetData>" + std::string(24u << 20, ' '));
       });
     },
     SpreadsheetFailure::kTooLarge,
     {"sheet \"Data\", part xl/worksheets/sheet1.xml: ", "times its stored size"}},
};

class XlsxBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(XlsxBadInput, FailsWithACodeAndADescription) {
  const BadInput& input = GetParam();
  ScratchDir dir;
  const std::string path = WriteSound(dir.File("book.xlsx"));
  input.make(path);
  auto failure = FailureOfFullRead(path);
  ASSERT_TRUE(failure) << "no failure";
  EXPECT_EQ(failure->code(), input.code) << failure->description();
  const std::string description = failure->description();
  EXPECT_EQ(description.rfind(path + ": ", 0), 0u) << description;
  for (const std::string& part : input.says) {
    EXPECT_NE(description.find(part), std::string::npos)
        << "\"" << part << "\" missing in: " << description;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsxBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(XlsxBadInput, MissingFileCannotBeOpened) {
  ScratchDir dir;
  const std::string path = dir.File("absent.xlsx");
  auto failure = FailureOfFullRead(path);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kCannotOpen);
  EXPECT_EQ(failure->description(), path + ": cannot open the file: No such file or directory");
}

TEST(XlsxBadInput, PartLargerThanItsLimitIsRefused) {
  ScratchDir dir;
  const std::string path = WriteSound(dir.File("book.xlsx"));
  zip::PackageLimits limits;
  limits.max_sheet_bytes = 100;
  auto failure =
      FailureOf([&] { xlsx::OpenXlsxWorkbook(path, limits)->ActiveSheet()->UsedRangeRowCount(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), SpreadsheetFailure::kTooLarge);
  EXPECT_EQ(failure->description(),
            path +
                ": sheet \"Data\", part xl/worksheets/sheet1.xml: the part inflates to "
                "more than 100 bytes, the limit for such a part");
}

}  // namespace
}  // namespace tuvo
