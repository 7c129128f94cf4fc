// tuvo-cli convert over many workbooks and folders, the real program on
// workbooks a real writer made; and the document on standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/vat_workbook.h"
#include "support/scratch_dir.h"

namespace {

using tuvo::testing::Lines;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::RunCli;
using tuvo::testing::ScratchDir;
using tuvo::testing::SoundInvoice;
using tuvo::testing::WriteVatWorkbook;

// Builds workbooks with known contents, runs the real program on them through RunCli, and compares
// exit status, both output streams and the XML files with what the contents imply. Each test works
// in its own ScratchDir, so the files found afterwards come from that test's runs. The helper here
// puts n sound invoices on rows 5 to 4+n, one document each, which is where the totals in the
// expected summaries come from. Later runs in a test may read files that an earlier run left, so
// the order of runs matters.
void WriteSound(const std::string& path, int invoices) {
  WriteVatWorkbook(path, [&](auto& text, auto& number) {
    for (int i = 0; i < invoices; ++i) SoundInvoice(text, number, 5 + i, "甲公司");
  });
}

TEST(CliBatch, ConvertsTheOthersAfterAFailureAndNamesTheBadWorkbook) {
  ScratchDir dir;
  WriteSound(dir.File("a.xlsx"), 1);
  WriteVatWorkbook(dir.File("b.xlsx"), [](auto& text, auto& number) {
    SoundInvoice(text, number, 5, "");  // no name: the run stops at row 5
  });
  WriteSound(dir.File("c.xlsx"), 2);

  const auto run = RunCli(dir, "convert '" + dir.File("a.xlsx") + "' '" + dir.File("b.xlsx") +
                                   "' '" + dir.File("c.xlsx") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir.File("a.xlsx") + "：转换成功，共1张单据，保存至" + dir.File("a.xml") +
                         "\n" + dir.File("b.xlsx") + "：转换失败\n" + dir.File("c.xlsx") +
                         "：转换成功，共2张单据，保存至" + dir.File("c.xml") + "\n" +
                         "共3个表格：2个转换成功，1个失败；共计转换3张单据\n");
  // Every line of standard error names the bad workbook.
  const std::vector<std::string> errors = Lines(run.err);
  ASSERT_EQ(errors.size(), 2u) << run.err;
  for (const std::string& line : errors) {
    EXPECT_EQ(line.rfind("tuvo-cli: " + dir.File("b.xlsx") + ": ", 0), 0u) << line;
  }
  EXPECT_NE(errors[0].find("请检查表格第5行购方名称是否填写!"), std::string::npos);
  EXPECT_TRUE(ReadWholeFile(dir.File("a.xml")));
  EXPECT_FALSE(ReadWholeFile(dir.File("b.xml")));
  EXPECT_TRUE(ReadWholeFile(dir.File("c.xml")));
}

TEST(CliBatch, FoldersRecursionAndAnOutputFolder) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "in" / "sub");
  WriteSound(dir.File("in/a.xlsx"), 1);
  WriteSound(dir.File("in/sub/b.xlsx"), 1);
  WriteSound(dir.File("in/sub/a.xlsx"), 2);  // of in/a.xlsx's name: kept apart in out/sub/
  tuvo::testing::WriteWholeFile(dir.File("in/~$a.xlsx"), "owner file of an open workbook");

  const auto flat = RunCli(dir, "convert -q '" + dir.File("in") + "'");
  EXPECT_EQ(flat.status, 0) << flat.err;
  EXPECT_EQ(flat.out, "");
  EXPECT_TRUE(ReadWholeFile(dir.File("in/a.xml")));
  EXPECT_FALSE(ReadWholeFile(dir.File("in/sub/b.xml")));

  // The output folder is made; each sub-folder is kept under it.
  const auto deep = RunCli(
      dir, "convert -r --output-dir='" + dir.File("out/二月") + "' '" + dir.File("in") + "'");
  EXPECT_EQ(deep.status, 0) << deep.err;
  EXPECT_EQ(Lines(deep.out).back(), "共3个表格：3个转换成功，0个失败；共计转换4张单据");
  EXPECT_EQ(deep.err, "");
  EXPECT_EQ(ReadWholeFile(dir.File("out/二月/a.xml")), ReadWholeFile(dir.File("in/a.xml")));
  EXPECT_TRUE(ReadWholeFile(dir.File("out/二月/sub/b.xml")));
  EXPECT_NE(ReadWholeFile(dir.File("out/二月/sub/a.xml")), ReadWholeFile(dir.File("in/a.xml")));
  EXPECT_FALSE(ReadWholeFile(dir.File("out/二月/b.xml")));

  // A file where the output folder would be: said, nothing converted.
  tuvo::testing::WriteWholeFile(dir.File("blocked"), "a file");
  const auto blocked =
      RunCli(dir, "convert --output-dir='" + dir.File("blocked") + "' '" + dir.File("in") + "'");
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "tuvo-cli: 输出文件夹“" + dir.File("blocked") +
                             "”不存在，也无法创建：已经有同名的文件\n");

  const auto usage = RunCli(dir, "convert '" + dir.File("in") + "' -o '" + dir.File("x.xml") + "'");
  EXPECT_EQ(usage.status, 0) << "one workbook in the folder: -o is fine";
  const auto two =
      RunCli(dir, "convert -r '" + dir.File("in") + "' -o '" + dir.File("x.xml") + "'");
  EXPECT_EQ(two.status, 2);
  EXPECT_NE(two.err.find("-o 只能指定一个输出文件"), std::string::npos) << two.err;
}

// Only the paths given: a link planted at an output name the run makes is
// refused, naming it, and its target is untouched; a workbook link in a
// folder given is followed only inside that folder, unless it is named.
TEST(CliBatch, LinksAreFollowedOnlyWhereTheyWereGiven) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  fs::create_directory(dir.File("in"));
  fs::create_directory(dir.File("outside"));
  WriteSound(dir.File("in/a.xlsx"), 1);
  WriteSound(dir.File("in/b.xlsx"), 1);
  WriteSound(dir.File("outside/secret.xlsx"), 1);
  tuvo::testing::WriteWholeFile(dir.File("outside/private"), "private");
  fs::create_symlink(dir.File("outside/private"), dir.File("in/a.xml"));
  fs::create_symlink(dir.File("outside/secret.xlsx"), dir.File("in/c.xlsx"));
  fs::create_symlink(dir.File("in/b.xlsx"), dir.File("in/d.xlsx"));  // inside: taken

  const auto run = RunCli(dir, "convert '" + dir.File("in") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadWholeFile(dir.File("outside/private")), "private");
  EXPECT_TRUE(fs::is_symlink(dir.File("in/a.xml")));
  EXPECT_NE(run.err.find(dir.File("in/a.xml") + "”是一个符号链接"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(dir.File("in/c.xlsx") + "”是指向文件夹"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.File("outside/secret.xml")));
  EXPECT_FALSE(fs::exists(dir.File("in/c.xml")));
  EXPECT_TRUE(fs::exists(dir.File("in/b.xml")));
  EXPECT_TRUE(fs::exists(dir.File("in/d.xml")));

  // Named on the command line, the workbook link is followed.
  EXPECT_EQ(RunCli(dir, "convert '" + dir.File("in/c.xlsx") + "'").status, 0);
  EXPECT_TRUE(fs::exists(dir.File("in/c.xml")));
}

TEST(CliBatch, DocumentOnStandardOutputHasTheBytesOfTheFile) {
  ScratchDir dir;
  WriteSound(dir.File("a.xlsx"), 3);
  const auto file = RunCli(dir, "convert '" + dir.File("a.xlsx") + "'");
  ASSERT_EQ(file.status, 0) << file.err;
  const auto piped = RunCli(dir, "convert '" + dir.File("a.xlsx") + "' -o -");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadWholeFile(dir.File("a.xml")).value_or("?"));
  // The summary goes to standard error, naming the workbook.
  EXPECT_EQ(piped.err.rfind("tuvo-cli: " + dir.File("a.xlsx") + ": 转换成功!", 0), 0u) << piped.err;
  // And the totals below it, the same as under a file's summary.
  const std::string lines = file.out.substr(0, file.out.size() - 1);
  const std::string totals = lines.substr(lines.rfind('\n') + 1) + "\n";
  EXPECT_EQ(totals.rfind("共", 0), 0u) << file.out;
  EXPECT_NE(piped.err.find(totals), std::string::npos) << piped.err;

  WriteVatWorkbook(dir.File("bad.xlsx"),
                   [](auto& text, auto& number) { SoundInvoice(text, number, 5, ""); });
  const auto failed = RunCli(dir, "convert '" + dir.File("bad.xlsx") + "' -o-");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");
}

}  // namespace
