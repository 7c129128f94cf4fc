// Every format against its .xlsx twin: each template's example, saved by a
// spreadsheet program in every format the readers read, converts with
// `tuvo-cli convert` to the same document as the .xlsx original. A file is
// opened by its content, so a twin may be given under another format's name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/cli.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/conversion_outcome.h"
#include "support/gzip_file.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

struct Twin {
  const char* format;
  const char* fixtures;   // the folder of the twins
  const char* extension;  // of the twin files there
  // The name the twin is converted under: its own extension, or another's.
  const char* given_as;
};

// The .xls twins are LibreOffice's, the .ods ones too (their fixtures'
// README and make_fixtures.sh), the XML Spreadsheet 2003 ones SheetJS's;
// the last are given as .xls, as exports often are named.
const Twin kTwins[] = {
    {"xls", TUVO_XLS_FIXTURES, ".xls", ".xls"},
    {"ods", TUVO_ODS_FIXTURES, ".ods", ".ods"},
    {"xmlss", TUVO_XMLSS_FIXTURES, ".xml", ".xls"},
};

std::string Convert(const std::string& workbook, const std::string& output) {
  std::ostringstream stdout_text;
  std::ostringstream stderr_text;
  EXPECT_EQ(cli::Run({"convert", workbook, "-o", output}, stdout_text, stderr_text,
                     FileSpreadsheetFactory()),
            cli::kExitSuccess)
      << stderr_text.str();
  EXPECT_NE(stdout_text.str().find(output), std::string::npos) << stdout_text.str();
  return ReadWholeFile(output).value_or("");
}

TEST(Twins, ConvertToTheDocumentOfTheirXlsxOriginal) {
  const ScratchDir out;
  for (const char* kind : {"vat", "freight", "vehicle"}) {
    const std::string name = std::string(kind) + "-invoices";
    const std::string original =
        Convert(std::string(TUVO_XLS_FIXTURES) + "/" + name + ".xlsx", out.File(name + ".xml"));
    EXPECT_FALSE(original.empty()) << kind;
    for (const Twin& twin : kTwins) {
      SCOPED_TRACE(std::string(kind) + " as " + twin.format);
      const std::string given = out.File(name + "." + twin.format + twin.given_as);
      WriteWholeFile(
          given, ReadWholeFile(std::string(twin.fixtures) + "/" + name + twin.extension).value());
      EXPECT_EQ(Convert(given, out.File(name + "." + twin.format + ".xml")), original);
    }
  }
}

// Workbooks other writers saved (the make_* scripts of the fixture folders),
// each against the .xlsx it was made from or that holds the same cells: the
// whole outcome of a conversion agrees, the document or the warning and its
// detail (the workbook's name aside). LibreOffice's XML 2003 exports are
// kept compressed (29 MB each unpacked); of the VAT one's two filled rows it
// keeps one, so only the vehicle one is here (xmlss_test reads both).
TEST(Twins, FromOtherWritersConvertAsTheirXlsxTwin) {
  struct Pair {
    const char* twin;
    const char* xlsx;
  };
  const Pair pairs[] = {
      // Trailing rows filled with a colour, a "¥"#,##0.00 price column.
      {TUVO_ODS_FIXTURES "/lo-formatted-vat-invoices.ods",
       TUVO_WRITER_TWINS "/formatted-vat-invoices.xlsx"},
      {TUVO_ODS_FIXTURES "/gnumeric-formatted-vat-invoices.ods",
       TUVO_WRITER_TWINS "/formatted-vat-invoices.xlsx"},
      {TUVO_ODS_FIXTURES "/lo-formatted-vehicle-invoices.ods",
       TUVO_WRITER_TWINS "/formatted-vehicle-invoices.xlsx"},
      {TUVO_ODS_FIXTURES "/gnumeric-formatted-vehicle-invoices.ods",
       TUVO_WRITER_TWINS "/formatted-vehicle-invoices.xlsx"},
      {TUVO_XMLSS_FIXTURES "/lo-formatted-vehicle-invoices.xml.gz",
       TUVO_WRITER_TWINS "/formatted-vehicle-invoices.xlsx"},
      // The notes sheet active, the invoices on another.
      {TUVO_ODS_FIXTURES "/lo-wrong-active-sheet.ods",
       TUVO_WRITER_TWINS "/wrong-active-sheet.xlsx"},
      {TUVO_XLS_FIXTURES "/lo-wrong-active-sheet.xls",
       TUVO_WRITER_TWINS "/wrong-active-sheet.xlsx"},
      // openpyxl's formulas without results against the stored results.
      {TUVO_WRITER_TWINS "/openpyxl-formulas.xlsx", TUVO_XLS_FIXTURES "/vat-invoices.xlsx"},
  };
  const ScratchDir dir;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.twin);
    std::string twin = pair.twin;
    if (twin.size() > 3 && twin.substr(twin.size() - 3) == ".gz") {
      const std::string unpacked = dir.File("unpacked.xml");
      WriteWholeFile(unpacked, ReadGzipFile(twin).value());
      twin = unpacked;
    }
    EXPECT_EQ(ConversionOutcome(twin), ConversionOutcome(pair.xlsx));
  }
}

}  // namespace
}  // namespace tuvo::testing
