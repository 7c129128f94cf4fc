// Every text the system shows, in one place, shared by the dialog and the
// command line. All texts are UTF-8 and are shown byte for byte as written here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/causes.h"
#include "engine/document_totals.h"
#include "engine/invoice_kind.h"
#include "engine/ui_port.h"
#include "tuvo_version.h"

namespace tuvo::messages {

inline constexpr std::string_view kWarningCaption = "警告!";
inline constexpr std::string_view kSummaryCaption = "提醒";

// "转换成功!\n共计转换%d张单据\n转换结果保存至：%s"
std::string Summary(int count, std::string_view output_path);

// "D4 should be '购方税号' but holds '税号'; ..." for each differing column,
// each with the characters it differs in (DifferingCharacters).
struct HeaderDifference {
  std::string cell;
  std::string expected;
  std::string found;  // as read; made visible here
};
std::string HeaderDifferences(Language language, const std::vector<HeaderDifference>& differences);

// `text` with invisible characters shown in words every font draws: a space
// as "[空格]"/"[space]", a full-width space as "[全角空格]", a tab as
// "[制表符]", a line feed as "[换行]"; an empty text as "(空)"/"(empty)".
std::string Visible(Language language, std::string_view text);

// Where `found` differs from `expected` in one or two characters of texts of
// one length: "（其中的“帐”应为“账”）", saying when the two are the full- and
// half-width forms of one character ("（全角）"). Empty otherwise.
std::string DifferingCharacters(Language language, std::string_view expected,
                                std::string_view found);

// Ends the detail of the problem a conversion stopped on: "另外还有4个问题，
// 用 tuvo-cli check 查看全部。" (`count` more problems).
std::string MoreProblems(Language language, int count);

// Ends the detail of a fault that ended a check: the rest cannot be read.
std::string CheckStopped(Language language);

// Added to the detail of a failure that came after the output file was
// opened over an existing file: that file was kept or, written in place,
// emptied.
std::string OutputKept(Language language, bool in_place);

// --- A check (tuvo-cli check) ---

// What a finding is, before its line: "问题"/"problem", "建议"/"advice".
std::string_view FindingLabel(Language language, bool advice);

// The verdict on one workbook after its findings: whether a conversion would
// succeed, with the count of problems and of advice.
// The counts with thousands separators.
std::string CheckVerdict(Language language, bool convertible, std::int64_t problems,
                         std::int64_t advice);

// --- Many workbooks converted in one run (tuvo-cli convert A B ...) ---

// The line of one workbook: converted with its count and output, or failed.
std::string BatchLine(Language language, std::string_view workbook, int count,
                      std::string_view output_path);
// The last line: how many workbooks were converted and failed, and the documents.
std::string BatchTotal(Language language, int converted, int failed, int documents);
// The workbook is not converted: an earlier workbook of the run wrote `output_path`.
std::string OutputTakenInBatch(Language language, std::string_view output_path,
                               std::string_view earlier_workbook);
// The workbook is not converted: the XML file named after it is a symbolic
// link, which a run never follows for a name it made itself.
std::string OutputIsLink(Language language, std::string_view output_path);
// The file is not read: a symbolic link in a folder given to a file outside
// that folder, which a run follows only when the link itself is named.
std::string WorkbookLinkLeavesFolder(Language language, std::string_view link,
                                     std::string_view folder);

// --- The command line's own lines ---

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

// --- A blank template (tuvo-cli template) ---

// The comment on a header cell: whether the column must be filled, its byte
// limit, and how to type its values. Chinese only: it is part of the workbook.
std::string ColumnNote(bool required, int limit, ColumnRole role);

// --- The window's check, problem list, templates and many workbooks ---

// Below a warning about the workbook: how many more problems and pieces of
// advice its check found ("另外还有4个问题、2条建议"); empty when none.
std::string MoreFindings(int problems, int advice);
inline constexpr std::string_view kShowAllProblemsButton = "查看全部问题";
// Below the summary of a successful run whose check found advice:
// "检查发现3条建议：开票软件可能拒收其中的发票".
std::string AdviceFound(int advice);
inline constexpr std::string_view kShowAdviceButton = "查看建议";
inline constexpr std::string_view kOpenFolderButton = "打开所在文件夹";

// The totals of a written document, below the summary of a successful run
// (the window and the command line): "共3张发票、6行商品；金额合计54842.00，
// 税额合计3461.46", and how many amounts were left out for not being numbers.
std::string Totals(Language language, const DocumentTotals& totals);

// The problem list window.
inline constexpr std::string_view kProblemListTitle = "问题列表";
inline constexpr std::string_view kListSheetName = "检查结果";
inline constexpr std::string_view kListCellColumn = "单元格";
inline constexpr std::string_view kListHeaderColumn = "表头";
inline constexpr std::string_view kListProblemColumn = "问题";
inline constexpr std::string_view kListFixColumn = "怎么改";
inline constexpr std::string_view kRecheckButton = "重新检查";
inline constexpr std::string_view kCopyButton = "复制";
inline constexpr std::string_view kSaveListButton = "保存为表格…";
inline constexpr std::string_view kCloseButton = "关闭";
inline constexpr std::string_view kWorkbookFilter = "Excel 工作簿 (*.xlsx)";
// The list could not be saved at `path`: `cause` (libxlsxwriter's words).
std::string ListNotSaved(std::string_view path, std::string_view cause);

// The menu entries above the About entry, and what they open.
inline constexpr std::string_view kCheckMenuEntry = "检查工作簿…";
inline constexpr std::string_view kTemplateMenuEntry = "新建空白模板…";
inline constexpr std::string_view kGuideMenuEntry = "使用说明";
inline constexpr std::string_view kGuideTitle = "使用说明 - 发票文件转换工具";
// The guide's page is not beside the program (a copy without it).
std::string GuideMissing(std::string_view path);
inline constexpr std::string_view kTemplateCaption = "新建空白模板";
inline constexpr std::string_view kTemplatePrompt = "选择要新建的发票模板：";
inline constexpr std::string_view kCancelButton = "取消";
// The blank template was written to `path`, or could not be (`cause`).
std::string TemplateWritten(std::string_view path);
std::string TemplateNotWritten(std::string_view path, std::string_view cause);

// Many workbooks converted from the window at once.
inline constexpr std::string_view kBatchTitle = "批量转换结果";
inline constexpr std::string_view kBatchWorkbookColumn = "工作簿";
inline constexpr std::string_view kBatchResultColumn = "结果";
inline constexpr std::string_view kShowProblemsButton = "查看问题";
// The result of one workbook: "转换成功，共3张单据，保存为一月.xml".
std::string BatchResult(int count, std::string_view output_name);

// The window and the About box.
inline constexpr std::string_view kDialogTitle = "发票文件转换工具";
inline constexpr std::string_view kOkButton = "确定";
inline constexpr std::string_view kExitButton = "退出";
inline constexpr std::string_view kChooseWorkbookButton = "EXCEL文件选取";
inline constexpr std::string_view kChooseOutputButton = "XML文件保存";
inline constexpr std::string_view kFileFilter = "All Files(*.*)";
inline constexpr std::string_view kAboutMenuEntry = "关于 Tuvo(&A)...";
inline constexpr std::string_view kAboutCaption = "关于 Tuvo";
inline constexpr std::string_view kAboutVersionLine = "Tuvo，1.0 版";
inline constexpr std::string_view kAboutNotice = "版权所有 (C) Tuvo 项目";
inline constexpr std::string_view kVersion = TUVO_VERSION;

}  // namespace tuvo::messages
