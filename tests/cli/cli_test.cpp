// The command line over an in-memory spreadsheet: what it prints where, its
// exit statuses, the default output path and the JSON report.
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/json_report.h"
#include "engine/invoice_kind.h"
#include "engine/messages.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"

namespace {

using tuvo::InvoiceKind;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;

// A motor vehicle sheet: title, header and one data row whose buyer name is
// `buyer` (an empty buyer fails the run with a warning).
void PutVehicleSheet(FakeSpreadsheet& sheet, const std::u16string& buyer) {
  const tuvo::TemplateLayout& layout = tuvo::LayoutOf(InvoiceKind::kVehicleInvoice);
  sheet.SetCell(1, 1, std::u16string(layout.title));
  for (int c = 1; c <= layout.columns; ++c)
    sheet.SetCell(layout.header_row, c, std::u16string(layout.header_texts[c]));
  sheet.SetCell(3, 1, u"JD001");
  sheet.SetCell(3, 4, buyer);
  sheet.SetUsedRows(3);
}

#ifdef _WIN32
// The C library of Windows sets and removes variables with _putenv_s.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// Sets the locale variables the command line reads for the length of a test.
class Locale {
 public:
  explicit Locale(const char* lc_all) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    if (lc_all != nullptr) ::setenv("LC_ALL", lc_all, 1);
  }
  ~Locale() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunCli(FakeSpreadsheet& sheet, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = tuvo::cli::Run(args, out, err, sheet.Factory());
  return {status, out.str(), err.str()};
}

TEST(Cli, ConvertsAndPrintsTheSummary) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"北京京华商贸有限公司");
  ScratchDir dir;
  const std::string xml = dir.File("out.xml");
  const Result r = RunCli(sheet, {"convert", dir.File("in.xlsx"), "-o", xml});
  EXPECT_EQ(r.status, tuvo::cli::kExitSuccess);
  // The summary, then the totals of the document written.
  const std::string summary = tuvo::messages::Summary(1, xml) + "\n";
  EXPECT_EQ(r.out.substr(0, summary.size()), summary);
  EXPECT_EQ(r.out.substr(summary.size()).rfind("共1张发票；不含税价合计", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  const auto file = ReadWholeFile(xml);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->substr(0, 38), "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n");
}

TEST(Cli, OutputDefaultsToTheWorkbookPathWithXmlAfterTheLastDot) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  const Result r = RunCli(sheet, {"convert", dir.File("inv.2015.xlsx")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(tuvo::messages::Summary(1, dir.File("inv.2015.xml")) + "\n", 0), 0u);
  EXPECT_TRUE(ReadWholeFile(dir.File("inv.2015.xml")));
}

TEST(Cli, WarningAndItsDetailGoToStandardErrorInTheLocalesLanguage) {
  struct Case {
    const char* lc_all;
    bool file_existed;
    std::string err;
  };
  ScratchDir dir;
  const std::string prefix = "tuvo-cli: " + dir.File("in.xlsx") + ": ";
  const std::string warning = prefix + "警告! 请检查表格第3行购方名称是否填写!\n" + prefix;
  const Case cases[] = {
      {"zh_CN.UTF-8", false,
       warning + "D3单元格（“购方单位名称”）为空。每一行是一张发票，都必须填写“购方单位名称”。\n"},
      {nullptr, true,
       warning + "D3单元格（“购方单位名称”）为空。每一行是一张发票，都必须填写“购方单位名称”。"
                 "原有的同名文件保持不变。\n"},
      {"en_US.UTF-8", true,
       warning +
           "Cell D3 (购方单位名称) is empty. Every row is one invoice and needs a 购方单位名称. An "
           "earlier file of that name was left as it was.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc_all ? c.lc_all : "no locale");
    const Locale locale(c.lc_all);
    FakeSpreadsheet sheet;
    PutVehicleSheet(sheet, u"");
    std::filesystem::remove(dir.File("out.xml"));
    if (c.file_existed) tuvo::testing::WriteWholeFile(dir.File("out.xml"), "good");
    const Result r =
        RunCli(sheet, {"convert", dir.File("in.xlsx"), "--output=" + dir.File("out.xml")});
    EXPECT_EQ(r.status, tuvo::cli::kExitConversionFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(ReadWholeFile(dir.File("out.xml")),
              c.file_existed ? std::optional<std::string>("good") : std::nullopt);
  }
}

TEST(Cli, FaultMessageIsFollowedByTheTracedCause) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  sheet.FailAt(tuvo::testing::FakeStep::kOpen, tuvo::SpreadsheetFailure::kNotAWorkbook);
  ScratchDir dir;
  const Locale locale("zh_CN.UTF-8");
  const Result r = RunCli(sheet, {"convert", dir.File("in.xlsx")});
  EXPECT_EQ(r.status, 1);
  // The warning, its detail in Chinese, then the technical cause, each line
  // naming the workbook.
  const std::string prefix = "tuvo-cli: " + dir.File("in.xlsx") + ": ";
  const std::string fault = prefix + "警告! 文件读写失败!可能为以下原因：\n" + prefix +
                            "1.未安装Microsoft Office Excel\n" + prefix + "2.无法创建XML文件\n" +
                            prefix + "文件“" + dir.File("in.xlsx") + "”不是Excel工作簿";
  ASSERT_EQ(r.err.substr(0, fault.size()), fault);
  EXPECT_NE(r.err.find(FakeSpreadsheet::DescriptionOf("open")), std::string::npos) << r.err;
  EXPECT_FALSE(ReadWholeFile(dir.File("in.xml")));
}

TEST(Cli, JsonReportsEverythingOnOneLine) {
  ScratchDir dir;
  {
    FakeSpreadsheet sheet;
    PutVehicleSheet(sheet, u"买方");
    const std::string xml = dir.File("a.xml");
    const Result r = RunCli(sheet, {"convert", "--json", dir.File("a.xlsx"), "-o", xml});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"result\": 1, \"messages\": [], \"code\": null, \"detail\": null, "
              "\"summary\": " +
                  tuvo::cli::JsonString(tuvo::messages::Summary(1, xml)) +
                  ", \"trace\": [], \"workbook\": " + tuvo::cli::JsonString(dir.File("a.xlsx")) +
                  "}\n");
  }
  {
    const Locale locale("en_GB.UTF-8");
    FakeSpreadsheet sheet;
    PutVehicleSheet(sheet, u"");
    const Result r = RunCli(sheet, {"convert", dir.File("b.xlsx"), "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        r.out,
        "{\"result\": -1, \"messages\": [\"请检查表格第3行购方名称是否填写!\"], \"code\": "
        "\"name-missing\", \"detail\": \"Cell D3 (购方单位名称) is empty. Every row is one "
        "invoice and needs a 购方单位名称.\", \"summary\": null, \"trace\": [], \"workbook\": " +
            tuvo::cli::JsonString(dir.File("b.xlsx")) + "}\n");
  }
}

TEST(Cli, JsonStringsEscapeControlCharactersAndInvalidUtf8) {
  EXPECT_EQ(tuvo::cli::JsonString("a\"b\\c\nd\re\tf\x01g"), "\"a\\\"b\\\\c\\nd\\re\\tf\\u0001g\"");
  EXPECT_EQ(tuvo::cli::JsonString("中\xff文\xe4\xb8"), "\"中\\ufffd文\\ufffd\\ufffd\"");
}

TEST(Cli, BadUsageExitsWithTwoAndConvertsNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"convert"},
      {"convert", "a.xlsx", "b.xlsx", "-o", "x.xml"},  // -o names one output
      {"convert", "a.xlsx", "-o", "x.xml", "--output-dir", "."},
      {"convert", "a.xlsx", "--rows", "1-2"},
      {"--help", "convert"},
      {"--version", "x"},
      {"--bogus"},
      {"convert", "a.xlsx", "-o"},
      {"convert", "a.xlsx", "--bogus"},
      {"convert", "/tmp/no-dot-here/invoices"},  // no output path can be derived
      {"convert", "a.xlsx", "-o", ""},
  };
  for (const auto& args : cases) {
    FakeSpreadsheet sheet;
    const Result r = RunCli(sheet, args);
    EXPECT_EQ(r.status, tuvo::cli::kExitUsage) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("Usage: tuvo-cli convert"), std::string::npos);
    EXPECT_TRUE(sheet.calls().empty()) << ::testing::PrintToString(args);
  }
}

TEST(Cli, HelpAndVersion) {
  FakeSpreadsheet sheet;
  const Result help = RunCli(sheet, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find(
                "Usage: tuvo-cli convert WORKBOOK|FOLDER... [-r] [-o OUTPUT | --output-dir DIR]"),
            std::string::npos);
  const Result version = RunCli(sheet, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tuvo-cli 1.0.0.1\n");
}

TEST(Cli, DoubleDashEndsTheOptions) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  const std::string xml = dir.File("-odd.xml");
  const Result r = RunCli(sheet, {"convert", "-o" + xml, "--", dir.File("-odd.xlsx")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadWholeFile(xml));
}

}  // namespace
