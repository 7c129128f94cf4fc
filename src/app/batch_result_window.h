// The result of many workbooks converted at once, on Linux: a Qt view of
// dialog::BatchResult. The total above a table of the workbooks and their
// results; "查看问题" opens the problem list of the failed workbook chosen.
#pragma once

#include <QDialog>

#include "dialog/batch_result.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace tuvo::app {

class FileChooser;
class MessageBoxes;

class BatchResultWindow : public QDialog {
  Q_OBJECT

 public:
  BatchResultWindow(dialog::BatchResult& batch, FileChooser& chooser, MessageBoxes& boxes,
                    QWidget* parent = nullptr);

  QLabel* total_label() const { return total_label_; }
  QTableWidget* table() const { return table_; }
  QPushButton* problems_button() const { return problems_button_; }
  QPushButton* close_button() const { return close_button_; }

 public slots:
  // The problem list of the workbook in the current row, when it failed.
  void OnShowProblems();

 private:
  dialog::BatchResult& batch_;
  FileChooser& chooser_;
  MessageBoxes& boxes_;
  QLabel* total_label_;
  QTableWidget* table_;
  QPushButton* problems_button_;
  QPushButton* close_button_;
};

}  // namespace tuvo::app
