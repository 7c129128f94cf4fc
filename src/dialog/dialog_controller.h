// What the main dialog does, whichever toolkit draws it: the two choosers and
// the output path derived from the workbook, the conversion with its progress,
// warnings and summary, and the refusal of a second run while one is going on;
// around it the workbook's check (every problem and piece of advice at once,
// in the problem list), blank templates, and many workbooks converted at once.
// The Qt window (Linux) and the Win32 dialog (Windows) are thin views of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog/batch_result.h"
#include "dialog/problem_list.h"
#include "engine/invoice_kind.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::dialog {

// A warning box: caption "警告!", the warning icon, no owner window; `detail` (what
// went wrong and what to do, possibly empty) below the text; `trace` (the
// technical description, possibly empty) for support. When `more` is not
// empty ("另外还有4个问题、2条建议") it stands below the detail with the button
// "查看全部问题" beside OK.
struct WarningBox {
  std::string text;
  std::string detail;
  std::string trace;
  std::string more = {};
  std::string code = {};  // the cause's stable code ("field-too-long")
};

// The summary of a successful run: caption "提醒", owned by the window, the
// text and below it the totals, OK and "打开所在文件夹"; when `advice` is not empty
// ("检查发现3条建议：…") it stands below the text with the button "查看建议".
struct SummaryBox {
  std::string text;
  // Below the text: what the document adds up to ("共3张发票、6行商品；…").
  std::string totals = {};
  std::string advice = {};
};

// How the user closed a box.
enum class BoxAnswer { kClosed, kShowFindings, kOpenFolder };

// The window as the controller sees it. Paths are the file system's bytes
// (UTF-8 on Windows and in UTF-8 locales).
class DialogView {
 public:
  virtual ~DialogView() = default;
  // The system's file-open dialog, as both choosers show it: the chosen full
  // path (a name that does not exist yet is accepted), or nothing when the
  // user cancelled.
  virtual std::optional<std::string> ChooseFile() = 0;
  // The same dialog for "EXCEL文件选取", taking several files at once: the
  // chosen full paths in the dialog's order (one name that does not exist
  // yet is accepted where the system's dialog allows it), or none when the
  // user cancelled.
  virtual std::vector<std::string> ChooseWorkbooks() = 0;
  // The two edit boxes, which show the paths after each choice.
  virtual void ShowWorkbookPath(const std::string& path) = 0;
  virtual void ShowOutputPath(const std::string& path) = 0;
  // The progress bar, range 0 to 10.
  virtual void SetProgressPosition(int position) = 0;
  // Return when the user has closed them.
  virtual BoxAnswer ShowWarning(const WarningBox& box) = 0;
  virtual BoxAnswer ShowSummary(const SummaryBox& box) = 0;
  // One entry of the diagnostic trace.
  virtual void Trace(const std::string& text) = 0;

  // The problem list window (resizable, its own); returns when it is closed.
  virtual void ShowProblemList(ProblemList& list) = 0;
  // The result window of many workbooks; returns when it is closed. Its
  // button on a failed workbook asks `batch` for that workbook's list.
  virtual void ShowBatchResult(BatchResult& batch) = 0;
  // The file manager, on the folder of `file` with the file selected where
  // the platform allows it.
  virtual void OpenFolderOf(const std::string& file) = 0;
  // "新建空白模板…": one of the three kinds, then where to save it (a save
  // dialog proposing `suggested_name`); nothing when the user cancelled.
  virtual std::optional<InvoiceKind> ChooseTemplateKind() = 0;
  virtual std::optional<std::string> ChooseWorkbookToSave(const std::string& suggested_name) = 0;
  // A box with caption "提醒", owned by the window, OK only.
  virtual void ShowNotice(const std::string& text) = 0;
};

class DialogController {
 public:
  // `spreadsheet` opens the workbooks of the conversions and checks.
  DialogController(DialogView& view, SpreadsheetFactory spreadsheet);

  // The workbook chooser: one chosen path becomes the workbook path, and the
  // output path is derived from it where it has a "." after its start;
  // several chosen at once are converted as ConvertWorkbooks does.
  void OnChooseExcel();
  // The output chooser.
  void OnChooseXml();
  // A workbook chosen another way (dropped on the window): as OnChooseExcel.
  void ChooseWorkbook(const std::string& path);
  // The OK command: converts when both paths are set (silently nothing
  // otherwise), then puts the progress bar back to 0. A warning about the
  // workbook says how many more problems and pieces of advice its check
  // found, with the way to the problem list; the summary of a successful run
  // says how much advice the check found. Refused while a run is going on
  // (a box of that run is open and the window still takes commands).
  void OnConvert();
  // Several workbooks at once (dropped or chosen together): each converted to the
  // .xml its path gives, one after another, no box on the way; then one
  // result window. A workbook whose output path an earlier one of the same
  // run wrote is not converted. The paths chosen stay as they were.
  void ConvertWorkbooks(const std::vector<std::string>& workbooks);
  // "检查工作簿…": a workbook chosen and checked; its problem list shown.
  void OnCheckWorkbook();
  // "新建空白模板…": a kind and a path chosen, the template written there.
  void OnNewTemplate();

  const std::string& excel_path() const { return excel_path_; }
  const std::string& xml_path() const { return xml_path_; }
  bool converting() const { return converting_; }

 private:
  // Shows the held warnings of a failed run of `workbook`: the last with the
  // count of what else its check found when it is about the workbook.
  void ShowWarnings(const std::string& workbook, std::vector<WarningBox> boxes);
  void ShowList(WorkbookCheck check);

  DialogView& view_;
  SpreadsheetFactory spreadsheet_;
  // Written only by the choosers, read by OnConvert; in memory only.
  std::string excel_path_;
  std::string xml_path_;
  bool converting_ = false;
};

}  // namespace tuvo::dialog
