// tuvo-cli check, the real program on workbooks a real writer made: every
// problem of a workbook in one run, advice that does not fail it, and the
// same findings as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/vat_workbook.h"
#include "support/scratch_dir.h"

namespace {

using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;

using Outcome = tuvo::testing::CliOutcome;
using tuvo::testing::RunCli;

using tuvo::testing::Lines;

using tuvo::testing::SoundInvoice;
using tuvo::testing::WriteVatWorkbook;

TEST(CliCheck, FindsEveryProblemOfAWorkbookInOneRun) {
  ScratchDir dir;
  const std::string workbook = dir.File("bad.xlsx");
  WriteVatWorkbook(workbook, [](auto& text, auto& number) {
    text(4, 3, "税号");  // a wrong header column
    SoundInvoice(text, number, 5, "甲公司");
    text(5, 1, "单据号超过二十个字节的长度了");  // 28 bytes, limit 20
    text(5, 7, "复核人名字太长");                // 14 bytes, limit 8
    text(6, 3, "91350100M000100Y43");            // a tax number without a name
    text(7, 3, "91350100M000100Y43");
    SoundInvoice(text, number, 8, "乙公司");
    text(8, 11, std::string(41, 'x').c_str());  // 规格型号, limit 40
  });

  const Outcome run = RunCli(dir, "check '" + workbook + "'");
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[0], workbook + ": 不能转换：6个问题，0条建议");
  const std::vector<std::string> starts = {
      "  问题 C4 header-mismatch: 请检查表格模板是否出错! ",
      "  问题 A5 field-too-long: 表格第5行第1列长度超出(最大字节数：20)! ",
      "  问题 G5 field-too-long: 表格第5行第7列长度超出(最大字节数：8)! ",
      "  问题 B6 name-missing: 请检查表格第6行购方名称是否填写! ",
      "  问题 B7 name-missing: 请检查表格第7行购方名称是否填写! ",
      "  问题 K8 field-too-long: 表格第8行第11列长度超出(最大字节数：40)! ",
  };
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(lines[i + 1].substr(0, starts[i].size()), starts[i]) << lines[i + 1];
  }
  EXPECT_NE(lines[1].find("C4应为“购方税号”，实际为“税号”"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("有28个字节"), std::string::npos) << lines[2];
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(ReadWholeFile(dir.File("bad.xml")));
}

TEST(CliCheck, AdviceAloneDoesNotFailAndJsonCarriesEveryFinding) {
  ScratchDir dir;
  const std::string workbook = dir.File("advice.xlsx");
  WriteVatWorkbook(workbook, [](auto& text, auto& number) {
    SoundInvoice(text, number, 5, "甲公司");
    text(5, 3, "91350100M000100Y44");  // wrong check character
    number(5, 15, 10.5);               // 2.5 x 4 is 10
    SoundInvoice(text, number, 6, "乙公司");
    number(6, 3, 914403001234567890.0);  // a tax number typed as a number
    text(6, 10, "茶叶😀");
  });

  const Outcome run = RunCli(dir, "check '" + workbook + "'");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0], workbook + ": 可以转换（4条建议）");
  EXPECT_EQ(
      lines[1].rfind("  建议 C5 credit-code-check: 表格第5行第3列的纳税人识别号校验位不正确! ", 0),
      0u)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("  建议 O5 amount-differs: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3].rfind("  建议 C6 stored-as-number: ", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find("9.14403001234568E+17"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4].rfind("  建议 J6 not-in-gbk: ", 0), 0u) << lines[4];

  const Outcome json = RunCli(dir, "check --json '" + workbook + "'");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.rfind(
                "{\"workbooks\": [{\"workbook\": \"" + workbook +
                    "\", \"convertible\": true, \"documents\": 2, \"findings\": "
                    "[{\"kind\": \"advice\", \"code\": \"credit-code-check\", \"cell\": \"C5\", ",
                0),
            0u)
      << json.out;
  EXPECT_NE(json.out.find("\"convertible\": true}\n"), std::string::npos) << json.out;
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 1);
}

TEST(CliCheck, AnIdentifierTypedAsANumberIsAdvisedOnWhateverItsText) {
  ScratchDir dir;
  const std::string workbook = dir.File("account.xlsx");
  WriteVatWorkbook(workbook, [](auto& text, auto& number) {
    SoundInvoice(text, number, 5, "甲公司");
    number(5, 1, 1);      // 单据号 0001 typed as a number: "1"
    number(5, 4, 12345);  // an account that lost its leading zero
    number(5, 9, 1);      // 序号 is a plain number: no advice
  });
  const Outcome run = RunCli(dir, "check '" + workbook + "'");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[1].rfind("  建议 A5 stored-as-number: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("  建议 D5 stored-as-number: ", 0), 0u) << lines[2];
}

TEST(CliCheck, ChecksEveryWorkbookOfAFolderAndFailsIfAnyWouldFail) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "in" / "sub");
  WriteVatWorkbook(dir.File("in/a.xlsx"),
                   [](auto& text, auto& number) { SoundInvoice(text, number, 5, "甲公司"); });
  WriteVatWorkbook(dir.File("in/sub/b.xlsx"), [](auto& text, auto& number) {
    SoundInvoice(text, number, 5, "");
    text(5, 3, "91350100M000100Y43");
  });
  tuvo::testing::WriteWholeFile(dir.File("in/notes.txt"), "not a workbook");

  const Outcome flat = RunCli(dir, "check '" + dir.File("in") + "'");
  EXPECT_EQ(flat.status, 0) << flat.out;
  EXPECT_EQ(flat.out, dir.File("in/a.xlsx") + ": 可以转换（0条建议）\n");

  const Outcome deep = RunCli(dir, "check -r '" + dir.File("in") + "'");
  EXPECT_EQ(deep.status, 1) << deep.out;
  const std::vector<std::string> lines = Lines(deep.out);
  ASSERT_EQ(lines.size(), 3u) << deep.out;
  EXPECT_EQ(lines[1], dir.File("in/sub/b.xlsx") + ": 不能转换：1个问题，0条建议");
}

}  // namespace
