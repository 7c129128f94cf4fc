// The window's own words, shared by the Qt window (src/app/) and the Win32
// window (src/win/): its buttons, menus, the About box, the problem list and
// the results of many workbooks. Chinese only, as the window is. The
// warnings and their details are the engine's (engine/causes.h), the summary
// and totals of a run engine/messages.h.
#pragma once

#include <string>
#include <string_view>

namespace tuvo::dialog::words {

// The caption of the summary box and of the window's notices.
inline constexpr std::string_view kSummaryCaption = "提醒";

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

}  // namespace tuvo::dialog::words
