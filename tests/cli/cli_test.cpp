// The command line over an in-memory spreadsheet: what it prints where, its
// exit statuses, the default output path and the JSON report.
#include "cli/cli.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/json_report.h"
#include "engine/invoice_kind.h"
#include "engine/messages.h"
#include "engine/utf8.h"
#include "spreadsheet/workbook_formats.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "tuvo_version.h"

namespace {

using tuvo::InvoiceKind;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;

// A motor vehicle sheet: title, header and one data row whose buyer name is
// `buyer` (an empty buyer fails the run with a warning).
void PutVehicleSheet(FakeSpreadsheet& sheet, const std::u16string& buyer) {
  // Title and header texts come from the layout itself, so the sheet follows any change to the
  // template's wording.
  const tuvo::TemplateLayout& layout = tuvo::LayoutOf(InvoiceKind::kVehicleInvoice);
  sheet.SetCell(1, 1, std::u16string(layout.title));
  for (int c = 1; c <= layout.columns; ++c)
    sheet.SetCell(layout.header_row, c, std::u16string(layout.header_texts[c]));
  // The data row is fixed at row 3, and the expected messages below depend on it: the buyer in
  // column 4 of row 3 is the "D3" they name. The other cells stay unset, which is why later tests
  // count two amounts that are not numbers.
  sheet.SetCell(3, 1, u"JD001");
  sheet.SetCell(3, 4, buyer);
  sheet.SetUsedRows(3);
}

#ifdef _WIN32
// The C library of Windows sets and removes variables with _putenv_s.
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
// On Windows, giving _putenv_s an empty value removes the variable, so this matches the POSIX
// call.
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif

// Sets the locale variables the command line reads for the length of a test.
class Locale {
 public:
  // Clears all three variables before setting LC_ALL, so the language of the machine running the
  // tests cannot leak in. A null lc_all leaves all three unset, which is the "no locale" case.
  explicit Locale(const char* lc_all) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      // The value is copied into a string before the variable is removed, because the pointer from
      // getenv need not outlive that change. An unset variable is kept as nullopt, distinct from
      // one set to an empty string.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    if (lc_all != nullptr) ::setenv("LC_ALL", lc_all, 1);
  }
  // Puts each variable back as it was, removing those that were unset before. As a destructor it
  // also runs when a failed ASSERT leaves the test early.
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
  // Each variable's name with its earlier value, nullopt if it was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the command line inside the test process, with string streams in place of standard output
// and error. It passes no terminal flag, so the tests about terminal output call tuvo::cli::Run
// themselves with a final true.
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
  // The output is split at the length of the summary: the first part must equal it exactly, while
  // of the totals after it only the opening words are compared.
  EXPECT_EQ(r.out.substr(0, summary.size()), summary);
  EXPECT_EQ(r.out.substr(summary.size()).rfind("共1张发票；不含税价合计", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  const auto file = ReadWholeFile(xml);
  ASSERT_TRUE(file);
  // The declaration is 36 characters and the line break two, hence 38. They are all ASCII, which
  // GBK stores in one byte each, so the raw bytes can be compared with the literal.
  EXPECT_EQ(file->substr(0, 38), "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n");
}

TEST(Cli, OutputDefaultsToTheWorkbookPathWithXmlAfterTheLastDot) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  // The name has two dots on purpose: replacing from the last one gives inv.2015.xml, while
  // replacing from the first would give inv.xml.
  const Result r = RunCli(sheet, {"convert", dir.File("inv.2015.xlsx")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(tuvo::messages::Summary(1, dir.File("inv.2015.xml")) + "\n", 0), 0u);
  EXPECT_TRUE(ReadWholeFile(dir.File("inv.2015.xml")));
}

TEST(Cli, WarningAndItsDetailGoToStandardErrorInTheLocalesLanguage) {
  struct Case {
    // Null stands for a run with no locale variable set, which is expected to speak Chinese.
    const char* lc_all;
    // Whether an output file of that name is there before the run. It decides both the last
    // sentence of the detail and what must be on disk afterwards.
    bool file_existed;
    std::string err;
  };
  ScratchDir dir;
  const std::string prefix = "tuvo-cli: " + dir.File("in.xlsx") + ": ";
  // Ends with the prefix because each line of the message carries it, so a case only has to add
  // its detail. The warning line stays Chinese in every case; only the detail after it follows the
  // locale.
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
    // Has to be in place before RunCli, and is undone at the end of each round so that the next
    // one starts from the real environment.
    const Locale locale(c.lc_all);
    FakeSpreadsheet sheet;
    PutVehicleSheet(sheet, u"");
    // The rounds share one folder, so the file of an earlier round is removed first. When there is
    // none, remove simply returns false.
    std::filesystem::remove(dir.File("out.xml"));
    if (c.file_existed) tuvo::testing::WriteWholeFile(dir.File("out.xml"), "good");
    const Result r =
        RunCli(sheet, {"convert", dir.File("in.xlsx"), "--output=" + dir.File("out.xml")});
    EXPECT_EQ(r.status, tuvo::cli::kExitConversionFailed);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    // ReadWholeFile gives nullopt for a missing file, so a single comparison covers both outcomes:
    // the old content "good" untouched, or no file left behind by the failed run.
    EXPECT_EQ(ReadWholeFile(dir.File("out.xml")),
              c.file_existed ? std::optional<std::string>("good") : std::nullopt);
  }
}

TEST(Cli, FaultMessageIsFollowedByTheTracedCause) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  // Makes the fake fail when the workbook is opened, so the run ends before any cell is read.
  sheet.FailAt(tuvo::testing::FakeStep::kOpen, tuvo::SpreadsheetFailure::kNotAWorkbook);
  ScratchDir dir;
  const Locale locale("zh_CN.UTF-8");
  const Result r = RunCli(sheet, {"convert", "--verbose", dir.File("in.xlsx")});
  EXPECT_EQ(r.status, 1);
  // The warning, its detail in Chinese, then (--verbose) the technical cause,
  // each line naming the workbook.
  const std::string prefix = "tuvo-cli: " + dir.File("in.xlsx") + ": ";
  // The fault text spans several lines and the prefix is repeated on each of them. The expected
  // text stops without a line break because only the beginning of standard error is compared; the
  // technical cause is searched for separately.
  const std::string fault = prefix + "警告! 文件读写失败!可能为以下原因：\n" + prefix +
                            "1.未安装Microsoft Office Excel\n" + prefix + "2.无法创建XML文件\n" +
                            prefix + "文件“" + dir.File("in.xlsx") + "”不是Excel工作簿";
  ASSERT_EQ(r.err.substr(0, fault.size()), fault);
  EXPECT_NE(r.err.find(FakeSpreadsheet::DescriptionOf("open")), std::string::npos) << r.err;
  EXPECT_FALSE(ReadWholeFile(dir.File("in.xml")));
  // Without --verbose no English line.
  const Result plain = RunCli(sheet, {"convert", dir.File("in.xlsx")});
  // The same failing sheet is run again without the option, so the only difference between the two
  // runs is --verbose.
  EXPECT_EQ(plain.err.find(FakeSpreadsheet::DescriptionOf("open")), std::string::npos) << plain.err;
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
    // The first line break must be the last character, so the report is one line and ends with a
    // newline, as a script reading line by line needs.
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    const auto report = nlohmann::json::parse(r.out);
    // The whole object is compared, so a missing or additional key fails the test. Key order and
    // spacing do not count, since both sides are parsed values.
    EXPECT_EQ(report, (nlohmann::json{{"result", 1},
                                      {"messages", nlohmann::json::array()},
                                      {"code", nullptr},
                                      {"detail", nullptr},
                                      {"summary", tuvo::messages::Summary(1, xml)},
                                      {"trace", nlohmann::json::array()},
                                      {"workbook", dir.File("a.xlsx")}}));
  }
  {
    const Locale locale("en_GB.UTF-8");
    FakeSpreadsheet sheet;
    PutVehicleSheet(sheet, u"");
    // The option follows the workbook here and precedes it in the first block; both orders must
    // work.
    const Result r = RunCli(sheet, {"convert", dir.File("b.xlsx"), "--json"});
    EXPECT_EQ(r.status, 1);
    // With --json the failure is reported on standard output as well, and standard error stays
    // empty even though the status is 1.
    EXPECT_EQ(r.err, "");
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["result"], -1);
    // The message comes without the "警告! " in front that the plain output prints, and it stays
    // Chinese under an English locale, while the detail is translated.
    EXPECT_EQ(report["messages"], nlohmann::json::array({"请检查表格第3行购方名称是否填写!"}));
    EXPECT_EQ(report["code"], "name-missing");
    EXPECT_EQ(
        report["detail"],
        "Cell D3 (购方单位名称) is empty. Every row is one invoice and needs a 购方单位名称.");
    // Nothing was written, so the summary is null here, just as code and detail are null after a
    // success.
    EXPECT_EQ(report["summary"], nullptr);
    EXPECT_EQ(report["workbook"], dir.File("b.xlsx"));
  }
}

TEST(Cli, JsonStringsEscapeControlCharactersAndInvalidUtf8) {
  EXPECT_EQ(tuvo::cli::JsonString("a\"b\\c\nd\re\tf\x01g"), "\"a\\\"b\\\\c\\nd\\re\\tf\\u0001g\"");
  // Bytes that are not UTF-8 become U+FFFD; the text stays readable JSON.
  const std::string replaced = tuvo::cli::JsonString("中\xff文\xe4\xb8");
  // The input has two kinds of bad bytes: \xff, which never occurs in UTF-8, and \xe4\xb8, the
  // first two bytes of a three-byte character cut off at the end. The six bytes compared are 中 and
  // U+FFFD, three bytes each. The 文 looked for next shows that reading resumes right after a bad
  // byte.
  EXPECT_EQ(nlohmann::json::parse(replaced).get<std::string>().substr(0, 6), "中\uFFFD");
  EXPECT_NE(replaced.find("文"), std::string::npos);
}

// Every usage error, in the words of each language, and nothing converted.
TEST(Cli, BadUsageExitsWithTwoAndConvertsNothing) {
  // One command line and the first line of its complaint in both languages.
  struct Case {
    std::vector<std::string> args;
    const char* chinese;  // the problem's line after "tuvo-cli: "
    const char* english;
  };
  // Several rows pass an option that another command does accept, such as --rows with convert, and
  // get a different message from one that no command knows, such as --bogus. In the row with
  // a.xlsx and --all the message names convert although no command was typed, because a leading
  // workbook implies it. The row without a dot in its path uses folders without one too, so the
  // output name cannot be derived from any part of it.
  const Case cases[] = {
      {{}, "没有给出命令或工作簿", "no command and no workbook given"},
      {{"frobnicate"},
       "未知的命令“frobnicate”（可用 convert、check、template、cells），也没有这个名字的工作簿",
       "unknown command 'frobnicate' (convert, check, template, cells), and no workbook of that "
       "name"},
      {{"convert"}, "没有给出工作簿", "no workbook given"},
      {{"check"}, "没有给出工作簿", "no workbook given"},
      {{"convert", "a.xlsx", "b.xlsx", "-o", "x.xml"},
       "-o 只能指定一个输出文件，而给出了2个工作簿；转换多个工作簿请用 --output-dir 文件夹",
       "-o names one output file, and 2 workbooks were given; use --output-dir DIR for several"},
      {{"convert", "a.xlsx", "-o", "x.xml", "--output-dir", "."},
       "-o 和 --output-dir 只能用其中一个",
       "give -o or --output-dir, not both"},
      {{"convert", "a.xlsx", "--rows", "1-2"},
       "convert 命令没有 --rows 选项",
       "--rows is not an option of convert"},
      {{"check", "a.xlsx", "-o", "x.xml"},
       "check 命令没有 -o 选项",
       "-o is not an option of check"},
      {{"a.xlsx", "--all"}, "convert 命令没有 --all 选项", "--all is not an option of convert"},
      {{"--help", "convert"},
       "--help 后面不能再跟“convert”",
       "unexpected argument 'convert' after --help"},
      {{"--version", "x"}, "--version 后面不能再跟“x”", "unexpected argument 'x' after --version"},
      {{"--bogus"}, "未知的选项“--bogus”", "unknown option '--bogus'"},
      {{"convert", "a.xlsx", "-o"}, "选项 -o 后面要跟一个值", "option -o needs a value"},
      {{"convert", "a.xlsx", "--bogus"}, "未知的选项“--bogus”", "unknown option '--bogus'"},
      {{"convert", "/tmp/no-dot-here/invoices"},
       "无法根据“/tmp/no-dot-here/invoices”起输出文件名（文件名里没有“.”），请用 -o 指定",
       "cannot name the output file after '/tmp/no-dot-here/invoices' (its name has no \".\"); "
       "give one with -o"},
      {{"convert", "a.xlsx", "-o", ""}, "输出文件名是空的", "the output file name is empty"},
      {{"template"}, "template 命令要给出一个模板种类", "template takes one KIND"},
      {{"template", "car", "-o", "a.xlsx"},
       "没有“car”这种模板（可用 vat, freight, vehicle，或 1、2、3）",
       "unknown template 'car' (vat, freight, vehicle, or 1, 2, 3)"},
      {{"template", "vat"},
       "template 命令要用 -o 文件.xlsx 指定保存的文件",
       "template needs -o FILE.xlsx"},
      {{"template", "--list", "vat"}, "--list 不能和其他参数一起用", "--list takes nothing else"},
      {{"cells"}, "cells 命令只接受一个工作簿", "cells takes one workbook"},
      {{"cells", "a.xlsx", "--rows", "9-5"},
       "--rows 的写法是 起始行-结束行、起始行- 或 行号（从1数起），不是“9-5”",
       "--rows takes FIRST-LAST, FIRST- or ROW (rows from 1), not '9-5'"},
  };
  for (const Case& c : cases) {
    // Each case runs once per language with a new fake, so the list of calls checked at the end
    // belongs to that run alone.
    for (const bool english : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (english ? " in English" : " in Chinese"));
      const Locale locale(english ? "en_US.UTF-8" : "zh_CN.UTF-8");
      FakeSpreadsheet sheet;
      const Result r = RunCli(sheet, c.args);
      EXPECT_EQ(r.status, tuvo::cli::kExitUsage);
      // Only the first line is compared with the case; the usage text that follows is looked for
      // separately.
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                std::string("tuvo-cli: ") + (english ? c.english : c.chinese));
      EXPECT_NE(r.err.find(english ? "Usage: tuvo-cli [convert]" : "用法：tuvo-cli [convert]"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out, "");
      // The fake recorded no call, so the arguments were refused before any workbook was opened.
      EXPECT_TRUE(sheet.calls().empty());
    }
  }
}

TEST(Cli, HelpAndVersion) {
  for (const bool english : {false, true}) {
    const Locale locale(english ? "en_US.UTF-8" : "zh_CN.UTF-8");
    FakeSpreadsheet sheet;
    const Result help = RunCli(sheet, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(english ? "Usage: tuvo-cli [convert] WORKBOOK|FOLDER... [-r]"
                                    : "用法：tuvo-cli [convert] 工作簿或文件夹... [-r]"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find(english ? "--all                every finding"
                                    : "--all                   每个发现都单独列出"),
              std::string::npos)
        << help.out;
    const Result version = RunCli(sheet, {"--version"});
    EXPECT_EQ(version.status, 0);
    // The project's version (CMakeLists.txt), in numbers.
    EXPECT_EQ(version.out, std::string("tuvo-cli ") + TUVO_VERSION + "\n");
    EXPECT_TRUE(std::regex_match(version.out, std::regex("tuvo-cli [0-9]+(\\.[0-9]+){1,3}\n")))
        << version.out;
  }
}

// The help lists what the template and format rows hold, not a list typed
// beside them: every template's title and every format, in either language.
TEST(Cli, TheHelpNamesEveryTemplateAndFormatOfTheRows) {
  for (const bool english : {false, true}) {
    const Locale locale(english ? "en_US.UTF-8" : "zh_CN.UTF-8");
    FakeSpreadsheet sheet;
    std::string help = RunCli(sheet, {"--help"}).out;
    std::replace(help.begin(), help.end(), '\n', ' ');  // a name may wrap
    std::vector<std::string> names;
    for (const tuvo::TemplateLayout* layout : tuvo::Layouts()) {
      // The Chinese title is stored as UTF-16 and has to be converted before it can be searched
      // for in the UTF-8 help text.
      names.push_back(english ? std::string(layout->english_title) : tuvo::ToUtf8(layout->title));
    }
    for (const tuvo::WorkbookFormat& format : tuvo::WorkbookFormats()) {
      // A format that is not picked up from folders must appear under its name; one that is picked
      // up must appear by each of its extensions.
      if (!format.in_folders) names.emplace_back(english ? format.name : format.chinese_name);
      for (const std::string_view extension : format.extensions) {
        if (format.in_folders) names.emplace_back(extension);
      }
    }
    for (const std::string& name : names) EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

#ifndef _WIN32
// A document written into a pipe cannot be read back: the totals under the
// summary come from the run, which ends as soon as the document is written.
TEST(Cli, TheTotalsOfADocumentWrittenIntoAPipe) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  const std::string pipe = dir.File("pipe");
  // A named pipe has a path like any file, so it can be given to -o.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Held open for reading, so that the run writes into it; the small
  // document fits the pipe's buffer.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  // Opening for reading without O_NONBLOCK would wait for a writer, and the writer is the run
  // further down in this same thread, so the test would hang.
  ASSERT_GE(reader, 0);
  const Result r = RunCli(sheet, {dir.File("a.xlsx"), "-o", pipe});
  EXPECT_EQ(r.status, 0) << r.err;
  // The row has no amounts, so both totals are 0.00 and its two amount cells are counted as not
  // being numbers.
  EXPECT_EQ(r.out, tuvo::messages::Summary(1, pipe) +
                       "\n共1张发票；不含税价合计0.00，税额合计0.00（另有2个金额不是数字，未计入"
                       "合计）\n");
  // Room for more than the small document; the resize below cuts the string to the bytes read,
  // since the zeros left over would spoil the comparison.
  std::string piped(4096, '\0');
  const ssize_t got = ::read(reader, piped.data(), piped.size());
  ::close(reader);
  ASSERT_GT(got, 0);
  piped.resize(static_cast<std::size_t>(got));
  const std::string file = dir.File("a.xml");
  // The same sheet written to an ordinary file must give the same bytes. If that file could not be
  // read, the "?" stands in for its content and the comparison fails.
  ASSERT_EQ(RunCli(sheet, {dir.File("a.xlsx"), "-o", file}).status, 0);
  EXPECT_EQ(piped, ReadWholeFile(file).value_or("?"));
}
#endif

// On a terminal the summary is followed by the advice a check finds.
TEST(Cli, TheSummaryOnATerminalCountsTheAdvice) {
  const Locale locale("zh_CN.UTF-8");
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  // Differs only in its last character from the number ending in 43 that the template test uses as
  // valid. It costs one piece of advice but does not stop the conversion.
  sheet.SetCell(3, 6, u"91350100M000100Y44");  // a wrong check character
  ScratchDir dir;
  std::ostringstream out, err;
  const std::string xml = dir.File("a.xml");
  // The last argument says the output is a terminal, which turns on the check after the conversion
  // and its line of advice.
  EXPECT_EQ(tuvo::cli::Run({dir.File("a.xlsx"), "-o", xml}, out, err, sheet.Factory(), true), 0);
  // The summary, the document's totals, then the advice.
  const std::string totals =
      "共1张发票；不含税价合计0.00，税额合计0.00（另有2个金额不是数字，未计入合计）\n";
  EXPECT_EQ(out.str(),
            tuvo::messages::Summary(1, xml) + "\n" + totals +
                "检查发现1条建议：开票软件可能拒收其中的发票（用 tuvo-cli check 查看）。\n");
  // Not on a terminal: a script is spared the second reading.
  const Result plain = RunCli(sheet, {dir.File("a.xlsx"), "-o", xml});
  // The full output is compared, so the line of advice must be absent although the sheet still
  // holds the wrong number. The second run also writes over the a.xml of the first without
  // complaint.
  EXPECT_EQ(plain.out, tuvo::messages::Summary(1, xml) + "\n" + totals);
}

// On a terminal a check draws its progress on standard error and erases it.
TEST(Cli, ACheckOnATerminalShowsItsProgress) {
  const Locale locale("zh_CN.UTF-8");
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(tuvo::cli::Run({"check", dir.File("a.xlsx")}, out, err, sheet.Factory(), true), 0);
  // The result alone is on standard output, so the progress drawn on standard error never mixes
  // with it.
  EXPECT_EQ(out.str(), dir.File("a.xlsx") + "：可以转换（0条建议）\n");
  EXPECT_NE(err.str().find("] 100%"), std::string::npos) << err.str();
  // A final carriage return puts the cursor back at the start of the line, so whatever is printed
  // next begins there.
  EXPECT_EQ(err.str().back(), '\r');  // the line erased
}

// A failure no command foresaw is said in our words, its cause with --verbose.
TEST(Cli, AnUnforeseenFailureIsSaidInTheLocalesWords) {
  const Locale locale("zh_CN.UTF-8");
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  // The exception is thrown when cell A1 is read, as if memory had run out in the middle of a
  // command.
  sheet.ThrowAtCell(1, 1, [] { throw std::bad_alloc(); });
  // The name needs no file behind it, as the fake sheet supplies the cells.
  const Result r = RunCli(sheet, {"cells", "a.xlsx"});
  EXPECT_EQ(r.status, tuvo::cli::kExitConversionFailed);
  EXPECT_EQ(r.err.rfind("tuvo-cli: 程序内部出错，没有完成（加 --verbose 可以看到原因）", 0), 0u)
      << r.err;
  // The name of the exception must not reach the user, who is only told how to see the cause.
  EXPECT_EQ(r.err.find("bad_alloc"), std::string::npos);
  const Result verbose = RunCli(sheet, {"cells", "a.xlsx", "--verbose"});
  EXPECT_EQ(verbose.status, tuvo::cli::kExitUsage) << "cells takes no --verbose";
}

// A workbook given without a command is converted.
TEST(Cli, AWorkbookWithoutACommandIsConverted) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  const Result r = RunCli(sheet, {dir.File("工作簿.xlsx")});
  EXPECT_EQ(r.status, 0) << r.err;
  // The UTF-8 name has to come through unchanged, both in the summary and as the name of the file
  // on disk.
  EXPECT_EQ(r.out.rfind(tuvo::messages::Summary(1, dir.File("工作簿.xml")) + "\n", 0), 0u) << r.out;
  EXPECT_TRUE(ReadWholeFile(dir.File("工作簿.xml")));
}

TEST(Cli, DoubleDashEndsTheOptions) {
  FakeSpreadsheet sheet;
  PutVehicleSheet(sheet, u"买方");
  ScratchDir dir;
  const std::string xml = dir.File("-odd.xml");
  // The value of -o is joined to it, making a single argument. The "--" must not count as a
  // workbook itself: with two workbooks, -o is refused as a usage error.
  const Result r = RunCli(sheet, {"convert", "-o" + xml, "--", dir.File("-odd.xlsx")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ReadWholeFile(xml));
}

}  // namespace
