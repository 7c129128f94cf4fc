// Every reader of an XML-based format parses through the one expat driver, so
// XML that is not well formed is described in one wording whichever format
// holds it: the file (and the part), then the line and column.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/zip_rewrite.h"

namespace tuvo::testing {
namespace {

TEST(MalformedXml, EveryXmlFormatDescribesItInOneWording) {
  // An attribute given twice: refused by expat before any handler sees the
  // element, so every reader stops at the same place.
  const std::string broken =
      "<?xml version=\"1.0\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
      "  a=\"1\" a=\"2\"/>";
  const std::string cause = "not well-formed XML at line 3, column 9: duplicate attribute";
  struct Case {
    const char* format;
    std::string fixture;  // empty: the file is the broken XML alone
    const char* part;
    const char* name;
    std::string where;  // what the description begins with, after the path
  };
  const Case cases[] = {
      {".xlsx", std::string(TUVO_XLS_FIXTURES) + "/vat-invoices.xlsx", "xl/worksheets/sheet1.xml",
       "book.xlsx", ": sheet \"增值税发票\", part xl/worksheets/sheet1.xml: "},
      {".ods", std::string(TUVO_ODS_FIXTURES) + "/vat-invoices.ods", "content.xml", "book.ods",
       ": part content.xml: "},
      {"XML Spreadsheet 2003", "", nullptr, "book.xml", ": "},
  };
  const ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = dir.File(c.name);
    if (c.fixture.empty()) {
      WriteWholeFile(path, broken);
    } else {
      WriteWholeFile(path, ReadWholeFile(c.fixture).value());
      WriteZipPart(path, c.part, broken);
    }
    const std::optional<SpreadsheetError> error = FailureOf([&] { SheetCells(path, 1); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), SpreadsheetFailure::kCorrupt);
    EXPECT_EQ(error->description(), path + c.where + cause);
  }
}

}  // namespace
}  // namespace tuvo::testing
