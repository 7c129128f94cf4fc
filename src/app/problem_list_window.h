// The problem list on Linux: a Qt view of dialog::ProblemList. A resizable
// window of its own: the workbook's name and the verdict above a table of
// the findings (单元格, 表头, 问题, 怎么改), the buttons "重新检查", "复制",
// "保存为表格…" and "关闭" below it. The table asks its model only for the
// rows it shows.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include "dialog/problem_list.h"

class QLabel;
class QPushButton;
class QTableView;

namespace tuvo::app {

class FileChooser;
class MessageBoxes;

// The findings as a table model: one row per finding, the four columns.
class ProblemListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ProblemListModel(dialog::ProblemList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The workbook checked again, the rows replaced.
  void Recheck();

 private:
  dialog::ProblemList& list_;
};

class ProblemListWindow : public QDialog {
  Q_OBJECT

 public:
  // `chooser` asks where to save the list; `boxes` says when it could not.
  ProblemListWindow(dialog::ProblemList& list, FileChooser& chooser, MessageBoxes& boxes,
                    QWidget* parent = nullptr);

  QLabel* name_label() const { return name_label_; }
  QLabel* verdict_label() const { return verdict_label_; }
  QTableView* table() const { return table_; }
  ProblemListModel* model() const { return model_; }
  QPushButton* recheck_button() const { return recheck_button_; }
  QPushButton* copy_button() const { return copy_button_; }
  QPushButton* save_button() const { return save_button_; }
  QPushButton* close_button() const { return close_button_; }

 public slots:
  void OnRecheck();
  // The selected rows (every row when none is selected) to the clipboard.
  void OnCopy();
  void OnSave();

 private:
  void ShowVerdict();

  dialog::ProblemList& list_;
  FileChooser& chooser_;
  MessageBoxes& boxes_;
  ProblemListModel* model_;
  QLabel* name_label_;
  QLabel* verdict_label_;
  QTableView* table_;
  QPushButton* recheck_button_;
  QPushButton* copy_button_;
  QPushButton* save_button_;
  QPushButton* close_button_;
};

}  // namespace tuvo::app
