// The main window: choose a workbook and an output file, convert, see the
// progress and the summary. Closing it ends the program.
#pragma once

#include <QDialog>
#include <QString>

#include "engine/spreadsheet_port.h"

class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The workbook path and the output path, written only by the two choosers (and
// a workbook dropped on the window) and read by the OK command. In memory only.
extern QString g_excelPath;
extern QString g_xmlPath;

namespace tuvo::app {

class FileChooser;
class MessageBoxes;

class CTuvoDlg : public QDialog {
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
  // "关于 Tuvo(&A)...": in the window's context menu and on F1.
  QAction* about_action() const { return about_action_; }

 public slots:
  void OnChooseExcel();
  void OnChooseXml();
  void OnConvert();
  void OnAbout();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Takes `path` as the workbook and suggests the output path from it.
  void ChooseWorkbook(const QString& path);
  // One conversion run, its warnings and, when it succeeds, its summary. The
  // run works on its own copies of the paths: a chooser used meanwhile (while
  // a warning is open) changes the paths of later runs only.
  void Convert(QString excel_path, QString xml_path);

  SpreadsheetFactory spreadsheet_;
  FileChooser& chooser_;
  MessageBoxes& boxes_;
  bool converting_ = false;

  QPushButton* ok_button_;
  QPushButton* exit_button_;
  QLineEdit* excel_edit_;
  QLineEdit* xml_edit_;
  QProgressBar* progress_bar_;
  QPushButton* choose_excel_button_;
  QPushButton* choose_xml_button_;
  QAction* about_action_;
};

}  // namespace tuvo::app
