/*
 * Builds the sentences, usage lines and help pages that the command line prints, in English or
 * Chinese, and hands them back as strings without printing anything. A function that takes a
 * Language tests it through English(), so a value other than kEnglish gets the Chinese text. Usage
 * lays out the operand lines that cli.cpp collects from its command table, and Help fills two long
 * templates from the RowLists that cli.cpp gathers from the template layouts and workbook formats.
 * Nothing is remembered between calls, so they can be made in whatever order the caller needs.
 */
#include "cli/cli_words.h"

#include <string>
#include <vector>

namespace tuvo::cli::words {
namespace {

bool English(Language language) { return language == Language::kEnglish; }

// The quotes belong to the language: straight single ones in English, full-width double ones in
// Chinese. The text is put in as it is, so a quote inside it is not escaped.
std::string Quoted(Language language, std::string_view text) {
  return English(language) ? "'" + std::string(text) + "'" : "“" + std::string(text) + "”";
}

// `items` separated by ", " in English and "、" in Chinese, the last by `last`.
std::string ListOf(Language language, const std::vector<std::string>& items,
                   std::string_view last) {
  // An empty list gives an empty string and a single item stands without a separator. With a last
  // of " or ", two items give "a or b" and three give "a, b or c", with no comma before the last
  // word.
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator is added before an item, not after it, so the list never ends in one. The test
    // for the final item comes first, because with exactly two items the only separator must be
    // the last one.
    if (i > 0) list += i + 1 == items.size() ? std::string(last) : English(language) ? ", " : "、";
    list += items[i];
  }
  return list;
}

// How many, as a word: "三" (Chinese numerals up to ten) or "3".
std::string CountWord(Language language, std::size_t count) {
  constexpr std::string_view kNumerals[] = {"一", "二", "三", "四", "五",
                                            "六", "七", "八", "九", "十"};
  // Zero has to leave here as a digit, because the index below is count - 1 and would wrap around
  // for an unsigned 0. Counts above ten have no entry in the table and are written in digits too,
  // so 3 gives "三" but 11 gives "11".
  if (English(language) || count == 0 || count > std::size(kNumerals)) return std::to_string(count);
  return std::string(kNumerals[count - 1]);
}

// `text` broken at spaces into lines shorter than 80 columns.
std::string Wrapped(const std::string& text) {
  // Lengths are counted in bytes, which equals columns only for single-byte text; a Chinese
  // character takes three bytes in UTF-8 but two columns. Help therefore wraps the English page
  // alone.
  constexpr std::size_t kWidth = 79;
  std::string wrapped;
  std::size_t line = 0;  // the length of the line being filled
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::size_t word = end - at;
    // The 1 is the space that would join the word to the line. With 70 columns filled, a word of 8
    // still fits (70 + 1 + 8 = 79), while a word of 9 makes 80 and starts a new line. A word
    // longer than the width is never cut: it gets a line to itself, since the test is skipped
    // while the line is empty.
    if (line > 0 && line + 1 + word > kWidth) {
      wrapped += '\n';
      line = 0;
    } else if (line > 0) {
      wrapped += ' ';
      ++line;
    }
    wrapped.append(text, at, word);
    line += word;
    // Steps over the space just used. After the last word, end is text.size(), so at passes the
    // size and the loop ends; this is why the loop tests with < and not with !=.
    at = end + 1;
  }
  return wrapped;
}

// The names in braces must match the ones Help fills in, letter for letter, or they are printed as
// they stand. The line breaks are set by hand and nothing wraps this page again, so a longer list
// of titles or formats makes its line longer. Only this page uses {count}.
constexpr std::string_view kHelpChinese =
    "把按{count}种模板（{titles}）填写的\n"
    "发票工作簿（{formats}）转换成开票软件\n"
    "可以导入的 GBK 编码 XML 文件。\n"
    "\n"
    "convert（可以省略）：转换每个工作簿，以及每个文件夹中的 {extensions}\n"
    "文件（加 -r 时也包括子文件夹）。XML 文件默认放在工作簿旁边，文件名相同、扩展名为 .xml。\n"
    "  -o, --output 输出.xml   只转换一个工作簿时指定 XML 文件（“-”：写到标准输出，\n"
    "                          提示信息改写到标准错误）\n"
    "  --output-dir 文件夹     把 XML 文件写到该文件夹（不存在时自动创建；加 -r 时保留\n"
    "                          子文件夹的结构）\n"
    "  --json                  每个工作簿输出一行 JSON，而不是文字\n"
    "  -q, --quiet             不打印提示行和进度\n"
    "  --verbose               在警告后面也打印给技术支持看的技术记录\n"
    "转换失败时原有的 XML 文件保持不变。一个工作簿失败后，其余的照常转换；转换多个工作簿\n"
    "时每个工作簿打印一行，最后打印合计。警告写到标准错误，每行以“tuvo-cli: 工作簿: ”开头。\n"
    "\n"
    "check：像转换一样读取每个工作簿，但不写任何文件。列出会使转换停下的所有问题（不只\n"
    "第一个），以及转换能通过、但开票软件很可能拒收的建议。每个工作簿先打印一行结论，\n"
    "再每个发现一行；同一列的同一种发现很多时合成一行。\n"
    "  --all                   每个发现都单独列出，不合并\n"
    "  --json                  输出一行 JSON（每个发现带代码和单元格）\n"
    "  -q, --quiet             只打印每个工作簿的结论\n"
    "  --verbose               也打印给技术支持看的技术记录\n"
    "\n"
    "template：写出一个空白模板工作簿（种类：{kinds}，或 {numbers}；--list\n"
    "列出全部）。已存在的文件不会被覆盖。\n"
    "\n"
    "cells：按转换读取的样子打印当前工作表的单元格，每行一行，用制表符分隔，直到工作表用到的\n"
    "最后一列（--rows 5-9：只打印这些行；--columns 16：只打印A到P列；--json：行数、工作表名\n"
    "和各行）。\n"
    "\n"
    "退出码：0 全部转换成功（check：全部可以转换，只有建议不算失败），1 其他情况，\n"
    "2 用法错误。\n";

// The first paragraph has to stay one line up to its first line feed: Help takes just that stretch
// and wraps it once the titles and formats are in. The paragraphs after it are broken by hand and
// keep their breaks. An option or exit status changed here has to be changed in the Chinese page
// as well.
constexpr std::string_view kHelpEnglish =
    "Converts invoice workbooks ({titles} template; {formats}) into the GBK XML files that "
    "tax-invoicing software imports.\n"
    "\n"
    "convert (may be left out): each workbook, and each {extensions}\n"
    "file of each FOLDER (with -r, of its sub-folders too), into an XML file beside\n"
    "it, the workbook's name with .xml.\n"
    "  -o, --output OUTPUT  the XML file of the one workbook given (\"-\": standard\n"
    "                       output; the summary then goes to standard error)\n"
    "  --output-dir DIR     write the XML files into DIR (made when missing; with -r\n"
    "                       the sub-folders are kept)\n"
    "  --json               one line of JSON per workbook instead of text\n"
    "  -q, --quiet          no summary lines, no progress line\n"
    "  --verbose            the technical trace for support after a warning\n"
    "A conversion that fails leaves an existing file as it was. After a failure the\n"
    "other workbooks are still converted; with several workbooks a line for each\n"
    "and a total are printed. Warnings go to standard error, each line starting\n"
    "with \"tuvo-cli: WORKBOOK: \".\n"
    "\n"
    "check: reads each workbook as a conversion would and writes nothing. It lists\n"
    "every problem that would stop the conversion, not only the first, and advice\n"
    "on what the conversion lets through but the tax software would likely reject.\n"
    "A verdict line per workbook, then a line per finding; many findings of one\n"
    "kind in one column are grouped.\n"
    "  --all                every finding on a line of its own, none grouped\n"
    "  --json               one line of JSON (each finding with its code and cell)\n"
    "  -q, --quiet          the verdicts only\n"
    "  --verbose            the technical trace too\n"
    "\n"
    "template: writes a blank workbook of one template (KIND: {kinds},\n"
    "or {numbers}; --list shows them). An existing file is never overwritten.\n"
    "\n"
    "cells: prints the active sheet's cells as a conversion reads them, one row a\n"
    "line, tab-separated, up to the last column the sheet uses (--rows 5-9: those\n"
    "rows only; --columns 16: columns A to P only; --json: the row count, the\n"
    "sheet's name and the rows).\n"
    "\n"
    "Exit status: 0 when every workbook was converted (check: would convert; advice\n"
    "alone does not fail), 1 otherwise, 2 for bad usage.\n";

}  // namespace

// The line feed marks where Usage continues on an indented second line. The brackets say that the
// command word may be left out: RunCommand falls back to convert when the first argument is an
// option or names a workbook or an existing path.
std::string ConvertUsage(Language language) {
  return English(language)
             ? "[convert] WORKBOOK|FOLDER... [-r] [-o OUTPUT | --output-dir DIR]\n"
               "[--json] [-q] [--verbose]"
             : "[convert] 工作簿或文件夹... [-r] [-o 输出.xml | --output-dir 文件夹]\n"
               "[--json] [-q] [--verbose]";
}

std::string CheckUsage(Language language) {
  return English(language) ? "check WORKBOOK|FOLDER... [-r] [--all] [--json] [-q] [--verbose]"
                           : "check 工作簿或文件夹... [-r] [--all] [--json] [-q] [--verbose]";
}

// Usage puts the program name only at the front of the line, so the second form, after the bar,
// has to spell out "tuvo-cli template" itself.
std::string TemplateUsage(Language language) {
  return English(language) ? "template KIND -o FILE.xlsx | tuvo-cli template --list"
                           : "template 种类 -o 文件.xlsx | tuvo-cli template --list";
}

std::string CellsUsage(Language language) {
  return English(language) ? "cells WORKBOOK [--rows FIRST-LAST] [--columns N] [--json]"
                           : "cells 工作簿 [--rows 起始行-结束行] [--columns 列数] [--json]";
}

// Expects each entry to start with the command word and a space, and to hold at most one line
// feed: text after a second one would be copied without an indent. The result ends in a line feed,
// so callers can append the next sentence directly.
std::string Usage(Language language, const std::vector<std::string>& commands) {
  const std::string head = English(language) ? "Usage: " : "用法：";
  // The lines under the first start below its "tuvo-cli".
  const std::string indent(English(language) ? 7 : 6, ' ');
  // The indent is measured in screen columns, not bytes. "Usage: " takes 7, and the three
  // full-width characters of the Chinese head take two columns each, which makes 6.
  std::string usage;
  std::vector<std::string> lines = commands;
  // Added here because these two have no row in the command table; RunCommand answers them before
  // it looks up a command.
  lines.push_back("--help | --version");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    usage += (i == 0 ? head : indent) + "tuvo-cli ";
    // A command's second line lines up under its operands.
    const std::string& line = lines[i];
    const std::size_t feed = line.find('\n');
    // For an entry without a line feed, feed is npos and substr returns the whole line.
    usage += line.substr(0, feed) + '\n';
    if (feed != std::string::npos) {
      const std::size_t under = line.find(' ');
      // The 9 is the length of "tuvo-cli ", and under + 1 is the command word with its space. For
      // "[convert] WORKBOOK..." in English that makes 7 + 9 + 9 + 1 = 26 spaces, the column where
      // WORKBOOK starts above.
      usage += indent + std::string(9 + under + 1, ' ') + line.substr(feed + 1) + '\n';
    }
  }
  return usage;
}

// Works on a copy of the page, fills the names and only then wraps the English opening, since its
// line lengths are not known until the titles and formats are in place.
std::string Help(Language language, const RowLists& rows) {
  std::string help(English(language) ? kHelpEnglish : kHelpChinese);
  const auto fill = [&](std::string_view name, std::string_view value) {
    // Replaces every occurrence of the name, or none if the page lacks it. The search resumes at
    // the start of the text just put in, not after it, so a value must not contain its own name in
    // braces: the loop would find it again without end.
    for (std::size_t at = help.find(name); at != std::string::npos; at = help.find(name, at))
      help.replace(at, name.size(), value);
  };
  // The count comes from the number of titles, so the sentence about the templates stays right
  // when a layout is added. The English page has no such name, and the call changes nothing there.
  fill("{count}", CountWord(language, rows.titles.size()));
  fill("{titles}", English(language) ? ListOf(language, rows.titles, " or ")
                                     : ListOf(language, rows.titles, "、"));
  // Unlike the titles, the Chinese formats take a word before the last item, so three of them read
  // "a、b 或 c".
  fill("{formats}", ListOf(language, rows.formats, English(language) ? " or " : " 或 "));
  fill("{extensions}", rows.folder_extensions);
  // The kinds arrive already joined by commas, whereas the numbers come as separate items and are
  // joined below. Their last separator is a plain one, because the sentence already has its "or"
  // in front of the numbers.
  fill("{kinds}", rows.kinds);
  fill("{numbers}", ListOf(language, rows.numbers, English(language) ? ", " : "、"));
  // The English paragraph before the first command is filled in one line.
  if (English(language)) help.replace(0, help.find('\n'), Wrapped(help.substr(0, help.find('\n'))));
  return help;
}

// Like the other usage problems, this is a bare clause without program name or line feed:
// UsageError in cli.cpp puts "tuvo-cli: " before it and the usage lines after it.
std::string NoCommand(Language language) {
  return English(language) ? "no command and no workbook given" : "没有给出命令或工作簿";
}

// The command names are written out here and not read from the table in cli.cpp, so a command
// added or renamed there has to be changed in both languages here. The text also mentions
// workbooks because RunCommand has by then tried the word as a workbook name and as an existing
// path.
std::string UnknownCommand(Language language, std::string_view command) {
  return English(language)
             ? "unknown command '" + std::string(command) +
                   "' (convert, check, template, cells), and no workbook of that name"
             : "未知的命令“" + std::string(command) +
                   "”（可用 convert、check、template、cells），也没有这个名字的工作簿";
}

std::string UnknownOption(Language language, std::string_view option) {
  return English(language) ? "unknown option " + Quoted(language, option)
                           : "未知的选项" + Quoted(language, option);
}

std::string OptionNeedsValue(Language language, std::string_view option) {
  return English(language) ? "option " + std::string(option) + " needs a value"
                           : "选项 " + std::string(option) + " 后面要跟一个值";
}

// RunCommand passes the first surplus argument only, and after is the word as it was typed, such
// as -h or --help. The Chinese sentence names the two in the opposite order, so take care not to
// swap them.
std::string UnexpectedArgument(Language language, std::string_view argument,
                               std::string_view after) {
  return English(language)
             ? "unexpected argument '" + std::string(argument) + "' after " + std::string(after)
             : std::string(after) + " 后面不能再跟“" + std::string(argument) + "”";
}

// RunCommand checks the option bits from the lowest up and stops at the first the command does not
// take, so one option is named even if several are wrong.
std::string NotAnOptionOf(Language language, std::string_view option, std::string_view command) {
  return English(language) ? std::string(option) + " is not an option of " + std::string(command)
                           : std::string(command) + " 命令没有 " + std::string(option) + " 选项";
}

std::string NoWorkbookGiven(Language language) {
  return English(language) ? "no workbook given" : "没有给出工作簿";
}

std::string NoWorkbookInFolders(Language language, std::string_view extensions) {
  return English(language)
             ? "no workbook (" + std::string(extensions) + ") found in the folders given"
             : "给出的文件夹里没有工作簿（" + std::string(extensions) + "）";
}

std::string ListTakesNothingElse(Language language) {
  return English(language) ? "--list takes nothing else" : "--list 不能和其他参数一起用";
}

std::string TemplateTakesOneKind(Language language) {
  return English(language) ? "template takes one KIND" : "template 命令要给出一个模板种类";
}

// Takes the same RowLists as the help page, so the names and numbers offered here agree with the
// ones listed there. The kinds are used as joined, and just the numbers need joining.
std::string UnknownTemplate(Language language, std::string_view name, const RowLists& rows) {
  const std::string numbers = ListOf(language, rows.numbers, English(language) ? ", " : "、");
  return English(language) ? "unknown template '" + std::string(name) + "' (" + rows.kinds +
                                 ", or " + numbers + ")"
                           : "没有“" + std::string(name) + "”这种模板（可用 " + rows.kinds +
                                 "，或 " + numbers + "）";
}

std::string TemplateNeedsOutput(Language language) {
  return English(language) ? "template needs -o FILE.xlsx"
                           : "template 命令要用 -o 文件.xlsx 指定保存的文件";
}

std::string CellsTakesOneWorkbook(Language language) {
  return English(language) ? "cells takes one workbook" : "cells 命令只接受一个工作簿";
}

// Quotes the rejected value as given, so that the user sees what was read after --rows. The three
// accepted forms are written out in both languages and have to follow the parser if its syntax
// changes.
std::string RowsSyntax(Language language, std::string_view rows) {
  return English(language) ? "--rows takes FIRST-LAST, FIRST- or ROW (rows from 1), not '" +
                                 std::string(rows) + "'"
                           : "--rows 的写法是 起始行-结束行、起始行- 或 行号（从1数起），不是“" +
                                 std::string(rows) + "”";
}

// The upper limit is a parameter, so the message follows the limit of the caller and holds no
// second copy of it.
std::string ColumnsSyntax(Language language, std::string_view columns, int max_columns) {
  return English(language)
             ? "--columns takes a number of columns from 1 to " + std::to_string(max_columns) +
                   ", not '" + std::string(columns) + "'"
             : "--columns 的写法是列数（1到" + std::to_string(max_columns) + "），不是“" +
                   std::string(columns) + "”";
}

std::string OutputNameEmpty(Language language) {
  return English(language) ? "the output file name is empty" : "输出文件名是空的";
}

std::string OutputAndOutputDir(Language language) {
  return English(language) ? "give -o or --output-dir, not both"
                           : "-o 和 --output-dir 只能用其中一个";
}

std::string OutputNamesOne(Language language, std::size_t workbooks) {
  return English(language) ? "-o names one output file, and " + std::to_string(workbooks) +
                                 " workbooks were given; use --output-dir DIR for several"
                           : "-o 只能指定一个输出文件，而给出了" + std::to_string(workbooks) +
                                 "个工作簿；转换多个工作簿请用 --output-dir 文件夹";
}

std::string CannotNameOutput(Language language, std::string_view workbook) {
  return English(language) ? "cannot name the output file after '" + std::string(workbook) +
                                 "' (its name has no \".\"); give one with -o"
                           : "无法根据“" + std::string(workbook) +
                                 "”起输出文件名（文件名里没有“.”），请用 -o 指定";
}

std::string OutputDirNotMade(Language language, std::string_view folder, std::string_view cause) {
  return English(language)
             ? "the output folder '" + std::string(folder) +
                   "' does not exist and cannot be made: " + std::string(cause)
             : "输出文件夹“" + std::string(folder) + "”不存在，也无法创建：" + std::string(cause);
}

// Comparing an error_code with std::errc goes through the portable error conditions, so codes of
// different systems for the same cause meet in one branch. Meant for a call that has failed: a
// code of 0 matches no branch and would be reported as a refusal.
std::string FolderCause(Language language, const std::error_code& error) {
  const bool english = English(language);
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return english ? "no permission" : "没有权限";
  if (error == std::errc::file_exists || error == std::errc::not_a_directory)
    return english ? "a file of that name is in the way" : "已经有同名的文件";
  if (error == std::errc::no_space_on_device) return english ? "the disk is full" : "磁盘已满";
  if (error == std::errc::read_only_file_system)
    return english ? "the disk is read-only" : "磁盘是只读的";
  // For causes without a wording of their own, English shows the system's message, while Chinese
  // gives just the number, for example "错误代码5", and so mixes in no text in the system's language.
  return english ? "the system refused (" + error.message() + ")"
                 : "系统拒绝了（错误代码" + std::to_string(error.value()) + "）";
}

// Differs from CannotNameOutput in leaving out the workbook's name, so whoever prints it has to
// make clear which workbook is meant.
std::string CannotNameOutputInBatch(Language language) {
  return English(language) ? "cannot name the output file (the name has no \".\"); convert it on "
                             "its own with -o"
                           : "无法起输出文件名（文件名里没有“.”），请单独转换它并用 -o 指定";
}

// RunCommand prints this for an exception that reaches it, and adds the exception's own text on a
// second line only if --verbose was given. That is why the sentence points to the option.
std::string InternalError(Language language) {
  return English(language) ? "an internal error stopped the program (--verbose shows its cause); "
                             "try again, and if it happens again give this message to support"
                           : "程序内部出错，没有完成（加 --verbose "
                             "可以看到原因）。请重试；如果仍然出错，请把此信息交给技术支持";
}

std::string SeeHelp(Language language) {
  return English(language) ? "tuvo-cli --help shows every command and option."
                           : "tuvo-cli --help 列出全部命令和选项。";
}

std::string TemplateListLine(Language language, int number, std::string_view name,
                             std::string_view title, int columns, int header_row, int first_row) {
  // Pads the name to 9 columns so that the titles line up: a name of 5 letters gets 4 spaces. One
  // of 9 or more gets a single space, and the size is compared first because 9 - size is unsigned
  // and would wrap to a huge count. The number is not padded.
  std::string line = std::to_string(number) + "  " + std::string(name) +
                     std::string(name.size() < 9 ? 9 - name.size() : 1, ' ') + std::string(title);
  if (English(language)) {
    return line + "  (" + std::to_string(columns) + " columns, header in row " +
           std::to_string(header_row) + ", invoices from row " + std::to_string(first_row) + ")";
  }
  return line + "（" + std::to_string(columns) + "列，表头在第" + std::to_string(header_row) +
         "行，发票从第" + std::to_string(first_row) + "行起）";
}

std::string TemplateExists(Language language, std::string_view path) {
  return English(language)
             ? std::string(path) +
                   ": the file exists already; choose another name (a template "
                   "never overwrites a file)"
             : std::string(path) + "：文件已经存在，请换一个文件名（空白模板不会覆盖已有的文件）";
}

std::string TemplateNotWritten(Language language, std::string_view path, std::string_view cause) {
  return English(language)
             ? std::string(path) + ": the template could not be written: " + std::string(cause)
             : std::string(path) + "：无法写出空白模板：" + std::string(cause);
}

std::string NoTemplateCommand(Language language) {
  return English(language)
             ? "this build has no template command (it was built without libxlsxwriter)"
             : "这个版本没有 template 命令（编译时没有 libxlsxwriter）";
}

// The causes are lower-case clauses without a full stop, fit to follow a colon as in
// TemplateNotWritten.
std::string TemplateWriteCause(Language language, TemplateFailure failure,
                               std::string_view library_text) {
  switch (failure) {
    case TemplateFailure::kNoFolder:
      return English(language) ? "its folder does not exist" : "它所在的文件夹不存在";
    case TemplateFailure::kCannotCreate:
      return English(language)
                 ? "the file cannot be created there (a missing folder, no permission, or a full "
                   "disk)"
                 : "无法在那里创建文件（文件夹不存在、没有写入权限或磁盘已满）";
    case TemplateFailure::kMemory:
      return English(language) ? "out of memory" : "内存不足";
    // Leaves the switch for the return below, the one place where library_text is shown; the other
    // failures have wordings of their own and ignore it. Having no default lets a compiler warn
    // when a new TemplateFailure is not handled here.
    case TemplateFailure::kOther:
      break;
  }
  return English(language) ? "the file could not be written (" + std::string(library_text) + ")"
                           : "文件没有写成（" + std::string(library_text) + "）";
}

std::string BatchLine(Language language, std::string_view workbook, int count,
                      std::string_view output_path) {
  std::string line(workbook);
  // A negative count stands for a failed conversion, and output_path is then not used. Zero is not
  // a failure: it reads as 0 documents converted.
  if (count < 0) return line + (English(language) ? ": not converted" : "：转换失败");
  if (English(language)) {
    return line + ": " + std::to_string(count) + " document(s) converted into " +
           std::string(output_path);
  }
  return line + "：转换成功，共" + std::to_string(count) + "张单据，保存至" +
         std::string(output_path);
}

std::string OutputIsLink(Language language, std::string_view output_path) {
  if (English(language)) {
    return "Not converted: its XML file '" + std::string(output_path) +
           "' is a symbolic link, which is not followed. Remove the link, or convert it on its "
           "own with -o.";
  }
  return "未转换：它的XML文件“" + std::string(output_path) +
         "”是一个符号链接，程序不会沿链接写入。请删除该链接，或用 -o 单独转换它。";
}

std::string WorkbookLinkLeavesFolder(Language language, std::string_view link,
                                     std::string_view folder) {
  if (English(language)) {
    return "Not converted: '" + std::string(link) + "' is a symbolic link to a file outside '" +
           std::string(folder) + "'. Name it on the command line to convert it.";
  }
  return "未转换：“" + std::string(link) + "”是指向文件夹“" + std::string(folder) +
         "”以外文件的符号链接。如需转换，请在命令行中直接写出它。";
}

// Carries its own "tuvo-cli: ", unlike the usage problems, so it must not be given the prefix
// again. It promises that no XML file was written, and so fits only an interruption before the
// output is in place.
std::string Interrupted(Language language) {
  if (English(language)) {
    return "tuvo-cli: interrupted: the conversion did not finish; no XML file was written and an "
           "existing one was left as it was.";
  }
  return "tuvo-cli: 已中断：转换没有完成，没有写出XML文件，原有的文件保持原样。";
}

std::string AdviceAfterSummary(Language language, std::int64_t advice) {
  return English(language) ? "The check finds " + Thousands(advice) +
                                 " piece(s) of advice: the tax software may reject those invoices "
                                 "(tuvo-cli check shows them)."
                           : "检查发现" + Thousands(advice) +
                                 "条建议：开票软件可能拒收其中的发票（用 tuvo-cli check 查看）。";
}

// Uses the same opening words as GroupLine, so single and grouped findings look alike; change them
// in both.
std::string FindingLine(Language language, bool advice, std::string_view detail) {
  if (English(language))
    return std::string(advice ? "advice: " : "problem: ") + std::string(detail);
  return std::string(advice ? "建议：" : "问题：") + std::string(detail);
}

// The cells come in as one string, already joined, and more says that the list was cut short. With
// column F, header Qty, count 1200 and cells "F5, F6" it gives "problem: column F (Qty) has 1,200
// ...: F5, F6, ... (--all lists every one)." and then the remedy. An empty header drops its
// brackets.
std::string GroupLine(Language language, bool advice, std::string_view column,
                      std::string_view header, std::int64_t count, std::string_view what,
                      const std::string& cells, bool more, std::string_view remedy) {
  if (English(language)) {
    std::string line =
        std::string(advice ? "advice: " : "problem: ") + "column " + std::string(column);
    if (!header.empty()) line += " (" + std::string(header) + ")";
    line += " has " + Thousands(count) + " " + std::string(what) + ": " + cells;
    if (more) line += ", ... (--all lists every one)";
    return line + ". " + std::string(remedy);
  }
  std::string line = std::string(advice ? "建议：" : "问题：") + std::string(column) + "列";
  if (!header.empty()) line += "（“" + std::string(header) + "”）";
  line += "有" + Thousands(count) + "个" + std::string(what) + "：" + cells;
  if (more) line += "……（用 --all 列出每一个）";
  return line + "。" + std::string(remedy);
}

std::string MoreOfTheSame(Language language, std::int64_t count) {
  return English(language)
             ? "... and " + Thousands(count) + " more of the same (--all lists every one)"
             : "……另外还有" + Thousands(count) + "个同样的发现（用 --all 列出每一个）";
}

// The view points at a string literal, so it stays valid after the return. It is the same
// separator ListOf puts between items.
std::string_view CellSeparator(Language language) { return English(language) ? ", " : "、"; }

std::string CheckTotal(Language language, std::size_t workbooks, std::size_t convertible,
                       std::int64_t problems, std::int64_t advice) {
  // Both counts are unsigned, so convertible must not exceed workbooks, or the difference wraps to
  // a huge number. With 5 workbooks and 3 convertible, 2 cannot be converted.
  const std::size_t not_convertible = workbooks - convertible;
  if (English(language)) {
    return std::to_string(workbooks) + " workbooks: " + std::to_string(convertible) +
           " can be converted, " + std::to_string(not_convertible) + " cannot; " +
           Thousands(problems) + " problem(s) and " + Thousands(advice) +
           " piece(s) of advice in all";
  }
  return "共" + std::to_string(workbooks) + "个工作簿：" + std::to_string(convertible) +
         "个可以转换，" + std::to_string(not_convertible) + "个不能转换；共" + Thousands(problems) +
         "个问题，" + Thousands(advice) + "条建议";
}

std::string Thousands(std::int64_t count) {
  // The sign is taken off before grouping and put back at the end. Left in, it would count as a
  // digit, and -123456 would come out as "-,123,456".
  std::string digits = std::to_string(count < 0 ? -count : count);
  // Goes from the right, so a comma just inserted does not shift the places still to come. For
  // 1234567, at is 7 and the comma goes in at 4, then at is 4 and it goes in at 1, which gives
  // "1,234,567". Stopping at 3 keeps 123 and 123,456 from starting with a comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return count < 0 ? "-" + digits : digits;
}

}  // namespace tuvo::cli::words
