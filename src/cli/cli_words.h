// The command line's own words, in Chinese and in English (the language of
// the locale, console_ui.h): usage and help, usage errors, the lines of a
// check and of the commands beside convert. The warnings and their details
// are the engine's (engine/causes.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/ui_port.h"

namespace tuvo::cli::words {

// The operands and options of each command, after "tuvo-cli " (a second line
// after a line feed).
std::string ConvertUsage(Language language);
std::string CheckUsage(Language language);
std::string TemplateUsage(Language language);
std::string CellsUsage(Language language);
// The usage lines: "用法：tuvo-cli " and each command's usage in the order
// given, then --help and --version.
std::string Usage(Language language, const std::vector<std::string>& commands);
// What the help and the usage errors list, from the template and format rows.
struct RowLists {
  std::vector<std::string> titles;   // the templates' titles, in the language
  std::string kinds;                 // their command-line names: "vat, freight, vehicle"
  std::vector<std::string> numbers;  // their kinds' numbers: "1", "2", "3"
  std::vector<std::string> formats;  // the formats read, as the help names them
  std::string folder_extensions;     // taken from folders: ".xlsx, .xlsm, .xls, .ods"
};
// The help that follows the usage for --help.
std::string Help(Language language, const RowLists& rows);

// --- Usage errors: one line each, after "tuvo-cli: " ---
std::string NoCommand(Language language);
std::string UnknownCommand(Language language, std::string_view command);
std::string UnknownOption(Language language, std::string_view option);
std::string OptionNeedsValue(Language language, std::string_view option);
std::string UnexpectedArgument(Language language, std::string_view argument,
                               std::string_view after);
std::string NotAnOptionOf(Language language, std::string_view option, std::string_view command);
std::string NoWorkbookGiven(Language language);
// `extensions`: ".xlsx, .xlsm, .xls, .ods" (the format rows).
std::string NoWorkbookInFolders(Language language, std::string_view extensions);
std::string ListTakesNothingElse(Language language);
std::string TemplateTakesOneKind(Language language);
std::string UnknownTemplate(Language language, std::string_view name, const RowLists& rows);
std::string TemplateNeedsOutput(Language language);
std::string CellsTakesOneWorkbook(Language language);
std::string RowsSyntax(Language language, std::string_view rows);
std::string ColumnsSyntax(Language language, std::string_view columns, int max_columns);
std::string OutputNameEmpty(Language language);
std::string OutputAndOutputDir(Language language);
std::string OutputNamesOne(Language language, std::size_t workbooks);
std::string CannotNameOutput(Language language, std::string_view workbook);
// The output folder does not exist and could not be made.
std::string OutputDirNotMade(Language language, std::string_view folder, std::string_view cause);
// Why a folder could not be made.
std::string FolderCause(Language language, const std::error_code& error);
// A batch: the workbook's name has no "." to put "xml" after.
std::string CannotNameOutputInBatch(Language language);
// A failure no command foresaw.
std::string InternalError(Language language);
// Printed after the usage error: where the whole help is.
std::string SeeHelp(Language language);

// --- tuvo-cli template ---
// One line of --list: "1  vat      增值税发票数据（16列，表头在第4行，发票从第5行起）".
std::string TemplateListLine(Language language, int number, std::string_view name,
                             std::string_view title, int columns, int header_row, int first_row);
std::string TemplateExists(Language language, std::string_view path);
std::string TemplateNotWritten(Language language, std::string_view path, std::string_view cause);
std::string NoTemplateCommand(Language language);
// What the writer of the blank workbook ran into.
enum class TemplateFailure { kNoFolder, kCannotCreate, kMemory, kOther };
std::string TemplateWriteCause(Language language, TemplateFailure failure,
                               std::string_view library_text);

// --- tuvo-cli convert ---
// The line of one workbook: converted with its count and output, or failed.
std::string BatchLine(Language language, std::string_view workbook, int count,
                      std::string_view output_path);
// The workbook is not converted: the XML file named after it is a symbolic
// link, which a run never follows for a name it made itself.
std::string OutputIsLink(Language language, std::string_view output_path);
// The file is not read: a symbolic link in a folder given to a file outside
// that folder, which a run follows only when the link itself is named.
std::string WorkbookLinkLeavesFolder(Language language, std::string_view link,
                                     std::string_view folder);

// --- The program's own lines ---

// Ctrl+C or the console closed during a run: nothing was written.
std::string Interrupted(Language language);
// tuvo-cli.exe started from Explorer, in a console of its own: what it is,
// how to use it, and the window program beside it (then a key closes it).
inline constexpr std::string_view kCommandLineProgram =
    "tuvo-cli.exe 是命令行程序，需要在“命令提示符”或 PowerShell 中输入命令来使用，例如：\n"
    "  tuvo-cli convert 工作簿.xlsx\n"
    "  tuvo-cli --help\n"
    "要在窗口中选择工作簿并转换，请双击同一文件夹中的 tuvo.exe。\n"
    "\n"
    "按任意键关闭此窗口。";

// After the summary of a conversion that went through: the advice a check finds.
std::string AdviceAfterSummary(Language language, std::int64_t advice);

// --- tuvo-cli check ---
// A finding's line: "问题：" and the detail.
std::string FindingLine(Language language, bool advice, std::string_view detail);
// Findings of one cause in one column, grouped: "C列有48,000个税号校验位不对：
// C5、C6、C9……（用 --all 列出每一个）" and what to do.
std::string GroupLine(Language language, bool advice, std::string_view column,
                      std::string_view header, std::int64_t count, std::string_view what,
                      const std::string& cells, bool more, std::string_view remedy);
// After the first findings of a cause that names no column: how many more.
std::string MoreOfTheSame(Language language, std::int64_t count);
// The list separator of the cells of a group ("、" or ", ").
std::string_view CellSeparator(Language language);
// The last line after several workbooks.
std::string CheckTotal(Language language, std::size_t workbooks, std::size_t convertible,
                       std::int64_t problems, std::int64_t advice);
// `count` with thousands separators ("48,000").
std::string Thousands(std::int64_t count);

}  // namespace tuvo::cli::words
