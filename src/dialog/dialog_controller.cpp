#include "dialog/dialog_controller.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "dialog/dialog_words.h"
#include "dialog/run_interface.h"
#include "engine/causes.h"
#include "engine/convert_to_xml.h"
#include "engine/document_totals.h"
#include "engine/messages.h"
#include "engine/output_path.h"
#include "engine/utf8.h"
#include "platform/replacement_file.h"
#include "writing/blank_template.h"

namespace tuvo::dialog {
namespace {

// Runs one conversion through `ui`; anything the engine lets through ends
// the run like a fault.
std::int32_t Convert(const std::string& excel, const std::string& xml, RunInterface& ui,
                     const SpreadsheetFactory& spreadsheet, DocumentTotals& totals) {
  try {
    return ConvertToXml(excel, xml, ui, spreadsheet, totals);
  } catch (const std::exception& error) {
    ui.Trace(error.what());
    ui.ShowWarning({FirstLine(Cause::kInternalError), std::string(CodeText(Cause::kInternalError)),
                    DetailText(ui.language(), Cause::kInternalError, {})});
    return -1;
  }
}

// The output of `workbook` in a run of many: the derived path, or the whole
// path with ".xml" after it when it has no "." to replace.
std::string OutputOf(const std::string& workbook) {
  return DeriveOutputPath(workbook).value_or(workbook + ".xml");
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

DialogController::DialogController(DialogView& view, SpreadsheetFactory spreadsheet)
    : view_(view), spreadsheet_(std::move(spreadsheet)) {}

void DialogController::OnChooseExcel() {
  const std::vector<std::string> paths = view_.ChooseWorkbooks();
  if (paths.size() == 1) {
    ChooseWorkbook(paths.front());
  } else if (paths.size() > 1) {
    ConvertWorkbooks(paths);
  }
}

void DialogController::ChooseWorkbook(const std::string& path) {
  excel_path_ = path;
  view_.ShowWorkbookPath(excel_path_);
  if (std::optional<std::string> xml = DeriveOutputPath(path)) {
    xml_path_ = std::move(*xml);
    view_.ShowOutputPath(xml_path_);
  }
}

void DialogController::OnChooseXml() {
  if (std::optional<std::string> path = view_.ChooseFile()) {
    xml_path_ = std::move(*path);
    view_.ShowOutputPath(xml_path_);
  }
}

void DialogController::OnConvert() {
  if (converting_) return;
  converting_ = true;
  if (!excel_path_.empty() && !xml_path_.empty()) {
    // The run works on copies: a chooser used meanwhile (while a box is
    // open) changes the paths of later runs only. The summary shows the
    // output path as chosen.
    const std::string excel = excel_path_;
    const std::string dst_conv = xml_path_;
    RunInterface ui(view_);
    DocumentTotals totals;
    const std::int32_t result = Convert(excel, dst_conv, ui, spreadsheet_, totals);
    if (result >= 0) {
      // The check after a success looks for advice only: a conversion that
      // went through has no problem left.
      WorkbookCheck check = CheckFindings(excel, spreadsheet_);
      SummaryBox box{messages::Summary(result, dst_conv)};
      box.totals = messages::Totals(Language::kChinese, totals);
      if (check.advice > 0) box.advice = words::AdviceFound(check.advice);
      switch (view_.ShowSummary(box)) {
        case BoxAnswer::kShowFindings:
          ShowList(std::move(check));
          break;
        case BoxAnswer::kOpenFolder:
          view_.OpenFolderOf(dst_conv);
          break;
        case BoxAnswer::kClosed:
          break;
      }
    } else {
      ShowWarnings(excel, ui.TakeWarnings());
    }
  }
  view_.SetProgressPosition(0);
  converting_ = false;
}

void DialogController::ShowWarnings(const std::string& workbook, std::vector<WarningBox> boxes) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    WarningBox& box = boxes[i];
    // A conversion stops at its first problem in the workbook; a fault (a
    // file that cannot be read or written) says all there is to say, unless
    // it is an error value confined to one cell.
    const bool last = i + 1 == boxes.size();
    if (!last || (box.text == lines::kFault && box.code != CodeText(WarningCode::kCellValue))) {
      view_.ShowWarning(box);
      continue;
    }
    WorkbookCheck check = CheckFindings(workbook, spreadsheet_);
    box.more = words::MoreFindings(std::max(0, check.problems - 1), check.advice);
    if (view_.ShowWarning(box) == BoxAnswer::kShowFindings) ShowList(std::move(check));
  }
}

void DialogController::ShowList(WorkbookCheck check) {
  ProblemList list(std::move(check), spreadsheet_);
  view_.ShowProblemList(list);
}

void DialogController::ConvertWorkbooks(const std::vector<std::string>& workbooks) {
  if (converting_ || workbooks.empty()) return;
  converting_ = true;
  std::vector<BatchEntry> entries;
  std::size_t done = 0;
  for (const std::string& workbook : workbooks) {
    BatchEntry entry{workbook, OutputOf(workbook)};
    const auto earlier = std::find_if(entries.begin(), entries.end(), [&](const BatchEntry& e) {
      return e.documents >= 0 && e.output == entry.output;
    });
    if (earlier != entries.end()) {  // never over the document of another
      entry.warning =
          messages::OutputTakenInBatch(Language::kChinese, entry.output, earlier->workbook);
    } else {
      RunInterface ui(view_);
      DocumentTotals totals;  // a batch's list shows no totals
      entry.documents = Convert(workbook, entry.output, ui, spreadsheet_, totals);
      const std::vector<WarningBox> boxes = ui.TakeWarnings();
      if (entry.documents < 0 && !boxes.empty()) {
        entry.warning = FirstLine(boxes.front().text);
        entry.detail = boxes.front().detail;
      }
    }
    entries.push_back(std::move(entry));
    view_.SetProgressPosition(static_cast<int>(++done * 10 / workbooks.size()));
  }
  BatchResult batch(std::move(entries), spreadsheet_);
  view_.ShowBatchResult(batch);
  view_.SetProgressPosition(0);
  converting_ = false;
}

void DialogController::OnCheckWorkbook() {
  if (converting_) return;
  const std::optional<std::string> path = view_.ChooseFile();
  if (!path) return;
  converting_ = true;
  ShowList(CheckFindings(*path, spreadsheet_));
  converting_ = false;
}

void DialogController::OnNewTemplate() {
  const std::optional<InvoiceKind> kind = view_.ChooseTemplateKind();
  if (!kind) return;
  const std::string name = ToUtf8(LayoutOf(*kind).title) + ".xlsx";
  const std::optional<std::string> path = view_.ChooseWorkbookToSave(name);
  if (!path) return;
  std::optional<std::string> failure;
  try {
    failure = writing::WriteBlankTemplate(*kind, *path);
  } catch (const platform::FileError& error) {
    failure = error.what();  // the path takes no file
  }
  view_.ShowNotice(failure ? words::TemplateNotWritten(*path, *failure)
                           : words::TemplateWritten(*path));
}

}  // namespace tuvo::dialog
