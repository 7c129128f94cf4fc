// tuvo-cli check, the real program on workbooks a real writer made: every
// finding of a workbook in one run (a table of workbooks, each with the
// findings it must give), the lines a clerk reads, grouped or every one,
// verdicts alone, totals, and the same findings as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "support/invoice_workbook.h"
#include "support/scratch_dir.h"

namespace {

using tuvo::InvoiceKind;
using tuvo::testing::CliOutcome;
using tuvo::testing::InvoiceWorkbook;
using tuvo::testing::Lines;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::RunCli;
using tuvo::testing::ScratchDir;

// "code cell" of each finding of `--json`'s one workbook, problems and advice
// in the order found, and the whole JSON.
struct Findings {
  bool convertible = false;
  std::vector<std::string> problems;
  std::vector<std::string> advice;
  nlohmann::json json;
};

// Runs check with --json on one workbook and sorts its findings into problems and advice. The
// checks on the way hold for every caller: the JSON is a single line, the exit status is 0 exactly
// when the workbook is convertible, and the two counts in the JSON agree with the lists.
Findings CheckJson(const ScratchDir& dir, const std::string& workbook) {
  const CliOutcome run = RunCli(dir, "check --json '" + workbook + "'");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  Findings found;
  found.json = nlohmann::json::parse(run.out);
  const nlohmann::json& book = found.json["workbooks"].at(0);
  found.convertible = book["convertible"].get<bool>();
  EXPECT_EQ(run.status, found.convertible ? 0 : 1);
  for (const nlohmann::json& finding : book["findings"]) {
    // A finding that belongs to no single cell has a null here and is recorded with "-", as in
    // "empty-rows -".
    const std::string cell = finding["cell"].is_null() ? "-" : finding["cell"].get<std::string>();
    (finding["kind"] == "advice" ? found.advice : found.problems)
        .push_back(finding["code"].get<std::string>() + " " + cell);
  }
  EXPECT_EQ(book["problems"].get<std::size_t>(), found.problems.size());
  EXPECT_EQ(book["advice"].get<std::size_t>(), found.advice.size());
  return found;
}

// What a check must find in one workbook.
struct WorkbookCase {
  const char* what;
  InvoiceWorkbook workbook;
  std::vector<std::string> problems;  // "code cell", in order
  std::vector<std::string> advice;
  // Looked for in the JSON dump and in the Chinese text output alike, so it must not hold a
  // character that JSON escapes, such as a straight quote.
  std::string detail;  // a text the details hold
};

InvoiceWorkbook Vat() { return InvoiceWorkbook(InvoiceKind::kVatInvoice); }

// Keep the case with every kind of problem first: two later tests take it with Cases().front(),
// and one of them counts on its six problems.
std::vector<WorkbookCase> Cases() {
  std::vector<WorkbookCase> cases;
  // The extra header gives one finding at C4 and does not stop the checks of the rows below. The
  // document number in row 8 has 14 Chinese characters, 28 bytes in GBK. Rows 9 and 10 hold a tax
  // number but no name, and each gets its own finding; that number ends in 3 and draws no advice,
  // unlike the one ending in 4 in the grouping test. Row 11 repeats the "5" of row 5, and the
  // duplicate is reported at the later cell.
  cases.push_back({"every kind of problem at once",
                   Vat()
                       .InsertHeader(3, "开票日期")
                       .Invoice(5, "5", "甲公司")
                       .Error(6, 15, "#N/A")  // a goods row
                       .Invoice(7, "7", "乙公司")
                       .Error(7, 10, "#DIV/0!")
                       .Text(7, 6, "备注😀")
                       .Invoice(8, "单据号超过二十个字节的长度了", "丙公司")
                       .Text(9, 3, "91350100M000100Y43")  // two rows without a name
                       .Text(10, 3, "91350100M000100Y43")
                       .Invoice(11, "5", "丁公司")
                       .FormattedRows(12, 14),
                   {"header-mismatch C4", "cell-value O6", "cell-value J7", "field-too-long A8",
                    "name-missing B9", "name-missing B10"},
                   {"not-in-gbk F7", "duplicate-document-number A11", "empty-rows -"},
                   "C列“开票日期”是多出的一列：去掉它以后，其余表头都与“增值税发票数据”模板一致"});
  // Every header after the deleted one moves a column to the left, but the result is one finding,
  // at the place of the gap, and not one for each moved header.
  cases.push_back({"a column deleted",
                   Vat().DeleteHeader(4).Invoice(5, "1", "甲公司"),
                   {"header-mismatch D4"},
                   {},
                   "缺少“购方银行帐号”一列：它应在D列"});
  // Findings follow the order of the cells, B4 before D4, although the workbook is given its D
  // header first.
  cases.push_back({"账 for 帐 and a space in a header",
                   Vat().Header(4, "购方银行账号").Header(2, "购方 名称").Invoice(5, "1", "甲公司"),
                   {"header-mismatch B4", "header-mismatch D4"},
                   {},
                   "D4应为“购方银行帐号”，实际为“购方银行账号”（其中的“账”应为“帐”）"});
  cases.push_back(
      {"formatted rows at the end become empty goods lines",
       Vat().Invoice(5, "1", "甲公司").FormattedRows(6, 8),
       {},
       {"empty-rows -"},
       "第6行到第8行（共3行）是只设置了格式、没有内容的空行，转换后会变成3个空的商品行"});
  // For a single row the text names just that row, with no range and no count, and speaks of a fee
  // line where the VAT sheet has a goods line.
  cases.push_back(
      {"one formatted row at the end of a freight sheet",
       InvoiceWorkbook(InvoiceKind::kFreightInvoice).Invoice(3, "1", "甲公司").FormattedRows(4, 4),
       {},
       {"empty-rows -"},
       "第4行是只设置了格式、没有内容的空行，转换后会变成1个空的费用行，开票软件会拒收"
       "或开出错误的发票。请选中这一整行并删除"});
  // The same empty rows are a problem on this template and not advice, so the workbook counts as
  // not convertible.
  cases.push_back(
      {"formatted rows at the end of a vehicle sheet stop a conversion",
       InvoiceWorkbook(InvoiceKind::kVehicleInvoice).Invoice(3, "1", "甲公司").FormattedRows(4, 5),
       {"empty-rows -"},
       {},
       "第4行到第5行（共2行）是只设置了格式"});
  // Row 6 repeats both the number and the buyer of row 5. The one finding is repeated-buyer: a
  // duplicate document number is not reported as well.
  cases.push_back({"a goods row that repeats the buyer makes an extra invoice",
                   Vat().Invoice(5, "0001", "甲公司").Invoice(6, "0001", "甲公司"),
                   {},
                   {"repeated-buyer B6"},
                   "转换后会多出一张发票"});
  cases.push_back({"an invoice row without its first goods line",
                   Vat().Invoice(5, "1", "甲公司").Text(6, 1, "2").Text(6, 2, "乙公司"),
                   {},
                   {"no-goods-line I6"},
                   "第6行是一张发票，但它的商品列（I6起）全是空的"});
  cases.push_back({"a freight invoice without its first fee line",
                   InvoiceWorkbook(InvoiceKind::kFreightInvoice)
                       .Invoice(3, "1", "甲公司")
                       .Text(4, 1, "2")
                       .Text(4, 4, "乙公司"),
                   {},
                   {"no-goods-line P4"},
                   "费用列（P4起）全是空的"});
  // A number keeps about 15 digits in the text shown, so the end of an 18-digit tax number is
  // lost: 914403001234567890 reads 9.14403001234568E+17. The huge quantity in N5 is reported at
  // the amount, O5, which no longer agrees with it.
  cases.push_back({"numbers where text belongs, and a number shown in E+ notation",
                   Vat()
                       .Invoice(5, "1", "甲公司")
                       .Number(5, 3, 914403001234567890.0)
                       .Number(5, 14, 1234567890123456789.0),
                   {},
                   {"stored-as-number C5", "amount-differs O5"},
                   "C5单元格（“购方税号”）是数字9.14403001234568E+17，应为文本"});
  return cases;
}

TEST(CliCheck, EachWorkbookGivesItsFindingsInOneRun) {
  for (const WorkbookCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so the check for book.xml at the end cannot meet a file from
    // an earlier case.
    ScratchDir dir;
    const std::string workbook = dir.File("book.xlsx");
    c.workbook.Write(workbook);
    const Findings found = CheckJson(dir, workbook);
    // The lists are compared whole and in order, so an extra finding fails a case just as a
    // missing one does.
    EXPECT_EQ(found.problems, c.problems);
    EXPECT_EQ(found.advice, c.advice);
    // Advice alone never makes a workbook unconvertible; a single problem does.
    EXPECT_EQ(found.convertible, c.problems.empty());
    EXPECT_NE(found.json.dump().find(c.detail), std::string::npos) << found.json.dump(1);

    // The clerk's lines: Chinese, no codes, no fixed headline; nothing written.
    const CliOutcome text = RunCli(dir, "check '" + workbook + "'");
    EXPECT_NE(text.out.find(c.detail), std::string::npos) << text.out;
    for (const std::string& line : Lines(text.out)) {
      for (const char* english : {"header-mismatch", "field-too-long", "cell-value", "not-in-gbk",
                                  "empty-rows", "1.未安装Microsoft", "problem", "advice"}) {
        EXPECT_EQ(line.find(english), std::string::npos) << line;
      }
    }
    EXPECT_EQ(text.err, "");
    // book.xml is where a conversion of book.xlsx would put its document, so its absence shows
    // that check converts nothing.
    EXPECT_FALSE(ReadWholeFile(dir.File("book.xml")));
  }
}

// The conversion stops at the first problem and says how many more there are.
TEST(CliCheck, AStoppingConversionCountsTheOtherProblems) {
  ScratchDir dir;
  const std::string workbook = dir.File("book.xlsx");
  Cases().front().workbook.Write(workbook);
  const CliOutcome run = RunCli(dir, "'" + workbook + "'");
  EXPECT_EQ(run.status, 1);
  // The first case has six problems; the conversion reports the first and counts the other five.
  // Its three pieces of advice are left out of the number.
  EXPECT_NE(run.err.find("另外还有5个问题，用 tuvo-cli check 查看全部。"), std::string::npos)
      << run.err;
  const CliOutcome english = RunCli(dir, "convert '" + workbook + "'", "en_US.UTF-8");
  EXPECT_NE(
      english.err.find("The workbook holds 5 more problem(s): tuvo-cli check shows them all."),
      std::string::npos)
      << english.err;
}

// Many findings of one cause in one column are one line; --all lists each;
// -q gives the verdicts; several workbooks end with a total.
TEST(CliCheck, GroupsManyFindingsOfOneKindAndListsThemAllOnRequest) {
  ScratchDir dir;
  InvoiceWorkbook many(InvoiceKind::kVatInvoice);
  // Ten rows, 5 to 14, each get a tax number with a wrong check character, and J6 gets a character
  // that GBK lacks: eleven pieces of advice in all and no problem, hence status 0.
  for (std::int32_t row = 5; row <= 14; ++row) {
    many.Invoice(row, std::to_string(row), "甲公司").Text(row, 3, "91350100M000100Y44");
  }
  many.Text(6, 10, "茶😀");
  const std::string workbook = dir.File("many.xlsx");
  many.Write(workbook);

  const CliOutcome grouped = RunCli(dir, "check '" + workbook + "'");
  EXPECT_EQ(grouped.status, 0);
  // The group stands where its first finding, C5, would stand, so it comes before J6. It names
  // five cells and then points to --all for the rest.
  EXPECT_EQ(Lines(grouped.out),
            (std::vector<std::string>{
                workbook + "：可以转换（11条建议）",
                "  建议：C列（“购方税号”）有10个税号校验位不对：C5、C6、C7、C8、C9……（用 --all "
                "列出每一个）。向对方核对号码。",
                "  建议：J6单元格（“商品名称”）中的“😀”无法用GBK编码保存，XML文件中会变成“?”。请删"
                "去它，或换成常用字。",
            }));

  const CliOutcome all = RunCli(dir, "check --all '" + workbook + "'");
  const std::vector<std::string> lines = Lines(all.out);
  // The verdict and one line for each of the eleven findings.
  ASSERT_EQ(lines.size(), 12u) << all.out;
  EXPECT_EQ(lines[1].rfind("  建议：C5单元格（“购方税号”）的“91350100M000100Y44”有18位", 0), 0u);
  // Findings run row by row: C5, C6, then J6, and only then C7. That puts J6 at index 3 and C14 at
  // index 11.
  EXPECT_EQ(lines[3].rfind("  建议：J6单元格", 0), 0u) << lines[3];
  EXPECT_EQ(lines[11].rfind("  建议：C14单元格", 0), 0u) << lines[11];

  const CliOutcome english = RunCli(dir, "check '" + workbook + "'", "en_US.UTF-8");
  EXPECT_NE(english.out.find("  advice: column C (购方税号) has 10 tax numbers with a wrong check "
                             "character: C5, C6, C7, C8, C9, ... (--all lists every one). Check "
                             "the numbers with the buyers."),
            std::string::npos)
      << english.out;

  // An empty buyer name in the first invoice's row is a problem, which gives the run one workbook
  // that fails beside one that passes.
  InvoiceWorkbook(InvoiceKind::kVatInvoice).Invoice(5, "1", "").Write(dir.File("bad.xlsx"));
  const CliOutcome quiet =
      RunCli(dir, "check -q '" + workbook + "' '" + dir.File("bad.xlsx") + "'");
  // One workbook that cannot be converted is enough for status 1, whatever the others give.
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(Lines(quiet.out), (std::vector<std::string>{
                                  workbook + "：可以转换（11条建议）",
                                  dir.File("bad.xlsx") + "：不能转换：1个问题，0条建议",
                                  "共2个工作簿：1个可以转换，1个不能转换；共1个问题，11条建议",
                              }));
}

TEST(CliCheck, ChecksEveryWorkbookOfAFolderAndFailsIfAnyWouldFail) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "in" / "sub");
  InvoiceWorkbook(InvoiceKind::kVatInvoice).Invoice(5, "1", "甲公司").Write(dir.File("in/a.xlsx"));
  InvoiceWorkbook(InvoiceKind::kVatInvoice).Invoice(5, "1", "").Write(dir.File("in/sub/b.xlsx"));
  tuvo::testing::WriteWholeFile(dir.File("in/notes.txt"), "not a workbook");

  const CliOutcome flat = RunCli(dir, "check '" + dir.File("in") + "'");
  // Without -r the subfolder is not entered, so the bad workbook in it does not affect the status.
  // notes.txt is passed over too, and a single workbook gets no line with totals.
  EXPECT_EQ(flat.status, 0) << flat.out;
  EXPECT_EQ(flat.out, dir.File("in/a.xlsx") + "：可以转换（0条建议）\n");

  const CliOutcome deep = RunCli(dir, "check -r '" + dir.File("in") + "'");
  EXPECT_EQ(deep.status, 1) << deep.out;
  const std::vector<std::string> lines = Lines(deep.out);
  // The verdict on a.xlsx, the verdict on b.xlsx, its one problem and the totals.
  ASSERT_EQ(lines.size(), 4u) << deep.out;
  EXPECT_EQ(lines[1], dir.File("in/sub/b.xlsx") + "：不能转换：1个问题，0条建议");
  EXPECT_EQ(lines[2].rfind("  问题：B5单元格（“购方企业名称”）为空。第5行是第一张发票的第一行", 0),
            0u)
      << lines[2];
  EXPECT_EQ(lines[3], "共2个工作簿：1个可以转换，1个不能转换；共1个问题，0条建议");
}

// A workbook that cannot be read ends its check and says so; the technical
// trace only with --verbose.
TEST(CliCheck, AnUnreadableWorkbookEndsItsCheckAndTheTraceNeedsVerbose) {
  ScratchDir dir;
  // The name says xlsx but the content is plain text; the message must tell what the content is.
  tuvo::testing::WriteWholeFile(dir.File("notes.xlsx"), "these are notes, not a workbook");
  const CliOutcome plain = RunCli(dir, "check '" + dir.File("notes.xlsx") + "'");
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find("是纯文本或CSV文件，不是Excel工作簿"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("检查到此为止：工作簿的其余部分无法读取。"), std::string::npos);
  EXPECT_EQ(plain.err, "");
  const CliOutcome verbose = RunCli(dir, "check --verbose '" + dir.File("notes.xlsx") + "'");
  EXPECT_NE(verbose.err.find("spreadsheet failure"), std::string::npos) << verbose.err;
}

// Under a Chinese locale every line is Chinese, but for paths, command and
// option names, file kinds and the names of products.
TEST(CliCheck, NoLineIsEnglishUnderAChineseLocale) {
  ScratchDir dir;
  const std::string workbook = dir.File("book.xlsx");
  Cases().front().workbook.Write(workbook);
  tuvo::testing::WriteWholeFile(dir.File("notes.xlsx"), "these are notes, not a workbook");
  // The output is cut into runs of ASCII letters before the lookup, so names are listed in pieces:
  // tuvo-cli needs "tuvo" and "cli". A new option or file kind that shows up in a message needs
  // its words added here.
  const std::vector<std::string> allowed = {"tuvo",     "cli",       "convert", "check",
                                            "template", "cells",     "help",    "version",
                                            "output",   "dir",       "json",    "quiet",
                                            "all",      "verbose",   "rows",    "columns",
                                            "list",     "recursive", "vat",     "freight",
                                            "vehicle",  "xlsx",      "xlsm",    "xls",
                                            "ods",      "xml",       "XML",     "GBK",
                                            "Excel",    "Microsoft", "Office",  "CSV",
                                            "PDF",      "HTML",      "zip",     "Spreadsheet",
                                            "JSON",     "DIV",       "bogus",   "chek",
                                            "car"};  // the last three: what was typed
  const std::string commands[] = {"--help",
                                  "",
                                  "chek",
                                  "--bogus",
                                  "check",
                                  "convert -o",
                                  "template car -o a.xlsx",
                                  "template --list",
                                  "check '" + workbook + "'",
                                  "check --all '" + workbook + "'",
                                  "'" + workbook + "'",
                                  "check '" + dir.File("notes.xlsx") + "'",
                                  "'" + dir.File("notes.xlsx") + "'",
                                  "cells '" + dir.File("notes.xlsx") + "'",
                                  "cells '" + dir.File("none.xlsx") + "'"};
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const CliOutcome run = RunCli(dir, command);
    // The loop below removes each path under the scratch directory up to the next delimiter. The
    // two directory sizes in the erase length cancel out, leaving the distance to that delimiter;
    // if none follows, the rest of the text goes.
    std::string text = run.out + run.err;
    // Paths are the clerk's own words.
    for (std::size_t at; (at = text.find(dir.path().string())) != std::string::npos;)
      text.erase(at, dir.path().string().size() + text.substr(at).find_first_of("”：:'\n ") -
                         dir.path().string().size());
    std::string word;
    // The added space ends a word that stands at the very end of the text, which would otherwise
    // go unchecked. Bytes of Chinese characters are not ASCII letters, so they end a word as well.
    for (const char c : text + " ") {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        word += c;
        continue;
      }
      // Runs of one or two letters pass unchecked: cell names such as C5 and short options such as
      // -o.
      if (word.size() >= 3) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), word), allowed.end())
            << "'" << word << "' in:\n"
            << text;
      }
      // Cleared after short runs too, or letters from both sides of a separator would join into
      // one word.
      word.clear();
    }
  }
}

}  // namespace
