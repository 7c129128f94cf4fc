// The main window on Linux: a Qt view of the dialog controller, which holds
// the choices, the conversion, the summary and the refusal of a second run.
// Closing it ends the program.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "dialog/dialog_controller.h"
#include "engine/spreadsheet_port.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tuvo::app {

class FileChooser;
class MessageBoxes;

class CTuvoDlg : public QDialog, private dialog::DialogView {
  Q_OBJECT

 public:
  // `spreadsheet` opens the workbooks of the conversions; `chooser` answers
  // both choosers; `boxes` shows the warnings and the summary.
  CTuvoDlg(SpreadsheetFactory spreadsheet, FileChooser& chooser, MessageBoxes& boxes,
           QWidget* parent = nullptr);

  QPushButton* ok_button() const { return ok_button_; }
  QPushButton* exit_button() const { return exit_button_; }
  QLineEdit* excel_edit() const { return excel_edit_; }
  QLineEdit* xml_edit() const { return xml_edit_; }
  QProgressBar* progress_bar() const { return progress_bar_; }
  QPushButton* choose_excel_button() const { return choose_excel_button_; }
  QPushButton* choose_xml_button() const { return choose_xml_button_; }
  // The window's context menu holds its actions (QWidget::actions()), in the
  // order added: "关于 Tuvo(&A)...", then "检查工作簿…", "新建空白模板…" and
  // "使用说明" (also F1).
  QAction* about_action() const { return about_action_; }
  QAction* check_action() const { return check_action_; }
  QAction* template_action() const { return template_action_; }
  QAction* guide_action() const { return guide_action_; }
  // The guide's window once it was opened, else null.
  QWidget* guide_window() const { return guide_window_; }
  // The workbook path and the output path as last chosen.
  QString excel_path() const;
  QString xml_path() const;
  // A workbook chosen another way (the program's argument): as through
  // "EXCEL文件选取". `path` is the file system's bytes.
  void ChooseWorkbook(const std::string& path);
  // Several workbooks at once (the program's arguments): as dropped together.
  void ConvertWorkbooks(const std::vector<std::string>& workbooks);

 public slots:
  void OnChooseExcel();
  void OnChooseXml();
  void OnConvert();
  void OnAbout();
  void OnCheckWorkbook();
  void OnNewTemplate();
  void OnGuide();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // dialog::DialogView
  std::optional<std::string> ChooseFile() override;
  std::vector<std::string> ChooseWorkbooks() override;
  void ShowWorkbookPath(const std::string& path) override;
  void ShowOutputPath(const std::string& path) override;
  void SetProgressPosition(int position) override;
  dialog::BoxAnswer ShowWarning(const dialog::WarningBox& box) override;
  dialog::BoxAnswer ShowSummary(const dialog::SummaryBox& box) override;
  void Trace(const std::string& text) override;
  void ShowProblemList(dialog::ProblemList& list) override;
  void ShowBatchResult(dialog::BatchResult& batch) override;
  void OpenFolderOf(const std::string& file) override;
  std::optional<InvoiceKind> ChooseTemplateKind() override;
  std::optional<std::string> ChooseWorkbookToSave(const std::string& suggested_name) override;
  void ShowNotice(const std::string& text) override;

  FileChooser& chooser_;
  MessageBoxes& boxes_;
  dialog::DialogController controller_;

  QPushButton* ok_button_;
  QPushButton* exit_button_;
  QLineEdit* excel_edit_;
  QLineEdit* xml_edit_;
  QProgressBar* progress_bar_;
  QPushButton* choose_excel_button_;
  QPushButton* choose_xml_button_;
  QAction* about_action_;
  QAction* check_action_;
  QAction* template_action_;
  QAction* guide_action_;
  QWidget* guide_window_ = nullptr;
};

}  // namespace tuvo::app
