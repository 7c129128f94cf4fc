// The format rows: which names a folder gives up, and that each kind of file
// is recognised by exactly one row, whatever the rows' order.
#include "spreadsheet/workbook_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

TEST(WorkbookFormats, FoldersGiveUpEveryFormatButXmlSpreadsheets) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"a.xlsx", true}, {"A.XLSM", true}, {"b.xls", true},       {"c.Ods", true},
      {"d.xml", false}, {"e.csv", false}, {"f.xlsx.bak", false}, {"xlsx", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasFolderExtension(c.name), c.taken) << c.name;
  EXPECT_EQ(FolderExtensionList(), ".xlsx, .xlsm, .xls, .ods");
}

TEST(WorkbookFormats, EachFileIsRecognisedByOneRowAlone) {
  struct Case {
    std::string file;
    const char* format;  // the name of the one row that takes it
  };
  const std::string xls = TUVO_XLS_FIXTURES;
  const Case cases[] = {
      {xls + "/vat-invoices.xlsx", "Office Open XML workbook"},
      {xls + "/vat-invoices.xls", "Excel 97-2003 workbook"},
      {std::string(TUVO_ODS_FIXTURES) + "/vat-invoices.ods", "OpenDocument spreadsheet"},
      {std::string(TUVO_XMLSS_FIXTURES) + "/vat-invoices.xml", "XML Spreadsheet 2003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadWholeFile(c.file).value();
    const std::string head = bytes.substr(0, 2048);
    FileHead file_head(
        c.file, std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(head.data()),
                                               head.size()));
    std::vector<std::string> taken_by;
    for (const WorkbookFormat& format : WorkbookFormats()) {
      if (format.recognise(file_head)) taken_by.emplace_back(format.name);
    }
    EXPECT_EQ(taken_by, std::vector<std::string>{c.format});
  }
}

}  // namespace
}  // namespace tuvo::testing
