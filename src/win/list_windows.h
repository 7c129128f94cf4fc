// The windows the Win32 dialog opens around the conversion, each a thin view
// of the dialog controller's models: the problem list (template 103), the
// result of many workbooks (104), the blank template's kind (105), and the
// boxes with buttons of their own (the warning with "查看全部问题", the
// summary with "打开所在文件夹" and "查看建议").
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "dialog/batch_result.h"
#include "dialog/dialog_controller.h"
#include "dialog/problem_list.h"
#include "engine/invoice_kind.h"

namespace tuvo::win {

// Each runs modally to `owner` and returns when the user closed it.
void RunProblemList(HINSTANCE instance, HWND owner, dialog::ProblemList& list);
void RunBatchResult(HINSTANCE instance, HWND owner, dialog::BatchResult& batch);
std::optional<InvoiceKind> RunTemplateKind(HINSTANCE instance, HWND owner);

// The system's save dialog for an .xlsx, proposing `suggested_name`.
std::optional<std::string> ChooseWorkbookToSave(HWND owner, const std::string& suggested_name);

// A warning as the plain message box shows it (no owner, the warning icon, OK only)
// when `box.more` is empty; otherwise a task dialog of the same caption and
// texts with the button "查看全部问题" beside OK.
dialog::BoxAnswer ShowWarningBox(const dialog::WarningBox& box);
// The summary, owned by `owner`: OK, "打开所在文件夹" and, with advice, "查看建议".
dialog::BoxAnswer ShowSummaryBox(HWND owner, const dialog::SummaryBox& box);

}  // namespace tuvo::win
