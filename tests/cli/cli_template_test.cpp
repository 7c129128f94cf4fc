// Blank templates: written by tuvo-cli, each holds its title and header and
// nothing a check calls more than missing invoice rows; with one invoice
// added it converts and checks clean.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <string>

#include "cli/run_cli.h"
#include "engine/invoice_kind.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "writing/blank_template.h"

namespace {

using tuvo::InvoiceKind;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;

using Outcome = tuvo::testing::CliOutcome;
using tuvo::testing::RunCli;

// A value every check lets through, for a column of `role`.
const char* SoundValue(tuvo::ColumnRole role) {
  // There is no default case: kText leaves the switch for the return at the end, which also serves
  // a role that no case names.
  switch (role) {
    case tuvo::ColumnRole::kTaxNumber:
      // The conversion test below looks for this same number in the XML, so the two literals have
      // to change together.
      return "91350100M000100Y43";
    case tuvo::ColumnRole::kCode:
      return "0123";
    case tuvo::ColumnRole::kUnitPrice:
      return "2.5";
    case tuvo::ColumnRole::kQuantity:
      return "4";
    case tuvo::ColumnRole::kAmount:
      // The amount is the unit price times the quantity above, 2.5 × 4 = 10, so a row that holds
      // all three agrees with itself.
      return "10";
    case tuvo::ColumnRole::kRate:
      return "0.13";
    case tuvo::ColumnRole::kMoney:
      return "100";
    case tuvo::ColumnRole::kText:
      break;
  }
  return "文本";
}

// Both looping tests below run over this list, so a kind added here is covered by each of them.
const InvoiceKind kKinds[] = {InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice,
                              InvoiceKind::kVehicleInvoice};

TEST(CliTemplate, EachTemplateWithOneInvoiceAddedConvertsAndChecksClean) {
  for (const InvoiceKind kind : kKinds) {
    const tuvo::TemplateLayout& layout = tuvo::LayoutOf(kind);
    SCOPED_TRACE(std::string(tuvo::writing::KindName(kind)));
    ScratchDir dir;
    const std::string workbook = dir.File("filled.xlsx");
    const auto failure =
        tuvo::writing::WriteBlankTemplate(kind, workbook, [&](lxw_workbook*, lxw_worksheet* sheet) {
          // Layout rows count from 1 and libxlsxwriter's from 0. The VAT template takes invoices
          // from row 5, which is index 4 here.
          const auto row = static_cast<lxw_row_t>(layout.first_data_row - 1);
          // Columns and the roles array are both indexed from 1, so the loop includes
          // layout.columns and only the library call subtracts one.
          for (int column = 1; column <= layout.columns; ++column) {
            // Even the numeric values go in as text cells; the nullptr means no cell format.
            worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column - 1),
                                   SoundValue(layout.roles[column]), nullptr);
          }
        });
    // The optional holds the reason for a failure, and none means success. ASSERT leaves the test
    // here, since the commands below need the workbook.
    ASSERT_FALSE(failure.has_value()) << *failure;

    const Outcome check = RunCli(dir, "check '" + workbook + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, workbook + "：可以转换（0条建议）\n");
    const Outcome convert = RunCli(dir, "convert '" + workbook + "'");
    EXPECT_EQ(convert.status, 0) << convert.err;
    // No -o was given, so the document takes the workbook's name: filled.xlsx becomes filled.xml
    // in the same folder.
    const auto xml = ReadWholeFile(dir.File("filled.xml"));
    ASSERT_TRUE(xml.has_value());
    EXPECT_NE(xml->find("91350100M000100Y43"), std::string::npos);
  }
}

TEST(CliTemplate, WritesTheTitleAndHeaderAndNeverOverwritesAFile) {
  for (const InvoiceKind kind : kKinds) {
    const tuvo::TemplateLayout& layout = tuvo::LayoutOf(kind);
    const std::string name(tuvo::writing::KindName(kind));
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string path = dir.File(name + ".xlsx");
    const Outcome written = RunCli(dir, "template " + name + " -o '" + path + "'");
    EXPECT_EQ(written.status, 0) << written.err;

    tuvo::testing::OpenSheet sheet =
        tuvo::testing::OpenActiveSheet(tuvo::FileSpreadsheetFactory(), path);
    // The last used row is the header's own, so nothing is stored in the rows where invoices will
    // go.
    EXPECT_EQ(sheet.Rows(), layout.header_row);
    EXPECT_EQ(sheet.Cell(1, 1), tuvo::testing::ToUtf8(layout.title));
    for (int column = 1; column <= layout.columns; ++column) {
      EXPECT_EQ(sheet.Cell(layout.header_row, column),
                tuvo::testing::ToUtf8(layout.header_texts[column]));
    }
    // Only the invoice rows are missing.
    const Outcome check = RunCli(dir, "check --json '" + path + "'");
    EXPECT_EQ(check.status, 1);
    // The text starts at the opening bracket of the findings array, so this has to be the first
    // finding. Its cell is null because missing rows have no cell to point at.
    EXPECT_NE(check.out.find(
                  "\"findings\":[{\"kind\":\"problem\",\"code\":\"no-invoice-rows\",\"cell\":null"),
              std::string::npos)
        << check.out;

    // By number, over an existing file: refused, the file left as it was.
    const std::string before = ReadWholeFile(path).value_or("");
    // The enum's integer value doubles as the number the command accepts, so it must match the
    // numbers that --list prints, such as 1 for vat.
    const Outcome again =
        RunCli(dir, "template " + std::to_string(static_cast<int>(kind)) + " -o '" + path + "'");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "tuvo-cli: " + path +
                             "：文件已经存在，请换一个文件名（空白模板不会覆盖已有的文件）\n");
    EXPECT_EQ(ReadWholeFile(path), before);
  }
}

TEST(CliTemplate, AFileThatCannotBeWrittenIsToldInTheLocalesWords) {
  ScratchDir dir;
  const std::string path = dir.File("没有这个文件夹/vat.xlsx");
  const Outcome chinese = RunCli(dir, "template vat -o '" + path + "'");
  EXPECT_EQ(chinese.status, 1);
  EXPECT_EQ(chinese.err, "tuvo-cli: " + path + "：无法写出空白模板：它所在的文件夹不存在\n");
  // The third argument sets the locale of the run; the call above leaves it out and expects
  // Chinese.
  const Outcome english = RunCli(dir, "template vat -o '" + path + "'", "en_US.UTF-8");
  EXPECT_EQ(english.err, "tuvo-cli: " + path +
                             ": the template could not be written: its folder does not exist\n");
}

TEST(CliTemplate, ListNamesTheThreeTemplates) {
  ScratchDir dir;
  const Outcome list = RunCli(dir, "template --list");
  EXPECT_EQ(list.status, 0);
  // Searching backwards from position 0 can match only at the very start, so rfind(text, 0) == 0
  // means "begins with".
  EXPECT_EQ(list.out.rfind("1  vat      增值税发票数据（16列，表头在第4行，发票从第5行起）\n", 0),
            0u)
      << list.out;
  EXPECT_NE(list.out.find("3  vehicle  机动车销售统一发票"), std::string::npos);
  const Outcome english = RunCli(dir, "template --list", "en_US.UTF-8");
  EXPECT_EQ(
      english.out.rfind(
          "1  vat      增值税发票数据  (16 columns, header in row 4, invoices from row 5)\n", 0),
      0u)
      << english.out;
  // In turn: no kind, an unknown kind, a kind without -o, and --list with something after it.
  // Status 2 keeps these usage errors apart from the status 1 of a refused or failed write.
  for (const char* bad :
       {"template", "template bogus -o x.xlsx", "template vat", "template --list vat"}) {
    EXPECT_EQ(RunCli(dir, bad).status, 2) << bad;
  }
}

}  // namespace
