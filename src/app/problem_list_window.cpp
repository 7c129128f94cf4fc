/*
 * Shows a list of findings in a table and lets the user check again, copy or save it. The window
 * and its model share one dialog::ProblemList that neither owns, so it must outlive both. The
 * model passes the table's requests on to that list. A recheck has to go through the model, so
 * that the table learns of the new rows, and the window then refreshes its labels itself. Copying
 * and saving go to the list directly.
 */
#include "app/problem_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "app/dialog_units.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "dialog/dialog_words.h"

namespace tuvo::app {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

ProblemListModel::ProblemListModel(dialog::ProblemList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int ProblemListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table; only the invalid root
  // index has rows.
  return parent.isValid() ? 0 : list_.rows();
}

int ProblemListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : dialog::ProblemList::kColumns;
}

QVariant ProblemListModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the list as it is now, so an index kept from before a shorter
  // recheck gives an empty value.
  if (!index.isValid() || index.row() >= list_.rows()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return Text(list_.Text(index.row(), index.column()));
    case Qt::ForegroundRole:
      // Advice in a quieter colour than the problems that stop a conversion.
      if (list_.advice(index.row())) return QVariant::fromValue(QColor(0x5a, 0x5a, 0x5a));
      return {};
    default:
      return {};
  }
}

QVariant ProblemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return Text(dialog::ProblemList::ColumnTitle(section));
  // Sections count from 0 and the row labels from 1, so section 0 is shown as 1.
  return section + 1;
}

void ProblemListModel::Recheck() {
  // The list changes only between these two calls. The reset makes attached views drop their old
  // indexes and selection, which could otherwise point at rows that are gone.
  beginResetModel();
  list_.Recheck();
  endResetModel();
}

ProblemListWindow::ProblemListWindow(dialog::ProblemList& list, FileChooser& chooser,
                                     MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Window), list_(list), chooser_(chooser), boxes_(boxes) {
  setWindowTitle(Text(dialog::words::kProblemListTitle));
  setSizeGripEnabled(true);
  model_ = new ProblemListModel(list_, this);

  name_label_ = new QLabel(this);
  QFont bold = name_label_->font();
  bold.setBold(true);
  name_label_->setFont(bold);
  name_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  verdict_label_ = new QLabel(this);

  table_ = new QTableView(this);
  // The model has to be set before the column widths below, since the header ignores a width for a
  // column it does not have yet.
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  // Fixed row heights and column widths: the view never measures rows it
  // does not show.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height follows the font: a font 16 pixels high gives rows of 24.
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int em = fontMetrics().horizontalAdvance(QChar(0x6C49));  // one Chinese character
  table_->setColumnWidth(dialog::ProblemList::kCell, em * 4);
  table_->setColumnWidth(dialog::ProblemList::kHeader, em * 7);
  // The three widths add up to 37 characters of the 62 asked for as the window's width below; the
  // stretched last column takes what remains.
  table_->setColumnWidth(dialog::ProblemList::kProblem, em * 26);

  recheck_button_ = new QPushButton(Text(dialog::words::kRecheckButton), this);
  copy_button_ = new QPushButton(Text(dialog::words::kCopyButton), this);
  save_button_ = new QPushButton(Text(dialog::words::kSaveListButton), this);
  close_button_ = new QPushButton(Text(dialog::words::kCloseButton), this);
  close_button_->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(recheck_button_);
  buttons->addWidget(copy_button_);
  buttons->addWidget(save_button_);
  buttons->addStretch(1);
  buttons->addWidget(close_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name_label_);
  layout->addWidget(verdict_label_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  connect(recheck_button_, &QPushButton::clicked, this, &ProblemListWindow::OnRecheck);
  connect(copy_button_, &QPushButton::clicked, this, &ProblemListWindow::OnCopy);
  connect(save_button_, &QPushButton::clicked, this, &ProblemListWindow::OnSave);
  connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);

  ShowVerdict();
  resize(WithinScreen(this, QSize(em * 62, em * 30)));
}

void ProblemListWindow::ShowVerdict() {
  name_label_->setText(QFile::decodeName(QByteArray::fromStdString(list_.WorkbookName())));
  verdict_label_->setText(Text(list_.Verdict()));
}

void ProblemListWindow::OnRecheck() {
  // The recheck runs in this thread and the window does not respond meanwhile, hence the wait
  // cursor. Override cursors stack, so each set needs its restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_->Recheck();
  QApplication::restoreOverrideCursor();
  ShowVerdict();
}

void ProblemListWindow::OnCopy() {
  std::vector<int> rows;
  // selectedRows() promises no order, so the rows are sorted to copy them as the table shows them:
  // row 5 picked before row 2 is still copied after it.
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  if (rows.empty()) {
    for (int row = 0; row < list_.rows(); ++row) rows.push_back(row);
  }
  QApplication::clipboard()->setText(Text(list_.CopyText(rows)));
}

void ProblemListWindow::OnSave() {
  // completeBaseName() drops the folder and only the last suffix, so a workbook a.b.xlsx suggests
  // a name that starts with a.b and a hyphen.
  const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(list_.WorkbookName())))
                           .completeBaseName() +
                       QStringLiteral("-") + Text(dialog::words::kListSheetName) +
                       QStringLiteral(".xlsx");
  const std::optional<QString> path = chooser_.ChooseSaveFile(this, name);
  if (!path) return;
  const std::string bytes = QFile::encodeName(*path).toStdString();
  // Save() returns a text only when it failed; after a success the window stays silent.
  if (const std::optional<std::string> failure = list_.Save(bytes)) {
    boxes_.ShowNotice(this, Text(dialog::words::ListNotSaved(bytes, *failure)));
  }
}

}  // namespace tuvo::app
