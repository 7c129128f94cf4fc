/*
 * Fills a read-only table once, in the constructor, from a batch result, and lets the user open
 * the problem list of a failed row. The table's current row is the only selection state: it
 * decides whether the button is enabled, and OnShowProblems reads it again when called. The batch,
 * chooser and message boxes are held by reference, so they must outlive the window.
 */
#include "app/batch_result_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/dialog_units.h"
#include "app/problem_list_window.h"
#include "dialog/dialog_words.h"

namespace tuvo::app {
namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

BatchResultWindow::BatchResultWindow(dialog::BatchResult& batch, FileChooser& chooser,
                                     MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent, Qt::Window), batch_(batch), chooser_(chooser), boxes_(boxes) {
  setWindowTitle(Text(std::string(dialog::words::kBatchTitle)));
  setSizeGripEnabled(true);
  total_label_ = new QLabel(Text(batch_.Total()), this);
  table_ = new QTableWidget(batch_.rows(), dialog::BatchResult::kColumns, this);
  table_->setHorizontalHeaderLabels(
      {Text(dialog::BatchResult::ColumnTitle(0)), Text(dialog::BatchResult::ColumnTitle(1))});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < batch_.rows(); ++row) {
    for (int column = 0; column < dialog::BatchResult::kColumns; ++column) {
      auto* item = new QTableWidgetItem(Text(batch_.Text(row, column)));
      const dialog::BatchEntry& entry = batch_.entry(row);
      // The workbook path is held as the file system's bytes, not necessarily UTF-8, so decodeName
      // turns it into text. The result column shows the full detail, or the cell's own text when
      // there is none.
      item->setToolTip(column == dialog::BatchResult::kWorkbook
                           ? QFile::decodeName(QByteArray::fromStdString(entry.workbook))
                           : Text(entry.detail.empty() ? batch_.Text(row, column) : entry.detail));
      if (batch_.failed(row)) item->setForeground(QColor(0xb0, 0x00, 0x00));
      table_->setItem(row, column, item);
    }
  }
  // The width of one Chinese character in the window's font is the measure for the column and
  // window sizes, so both grow with the font.
  const int em = fontMetrics().horizontalAdvance(QChar(0x6C49));
  table_->setColumnWidth(dialog::BatchResult::kWorkbook, em * 14);

  problems_button_ = new QPushButton(Text(std::string(dialog::words::kShowProblemsButton)), this);
  problems_button_->setEnabled(false);
  close_button_ = new QPushButton(Text(std::string(dialog::words::kCloseButton)), this);
  close_button_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(problems_button_);
  buttons->addStretch(1);
  buttons->addWidget(close_button_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(total_label_);
  layout->addWidget(table_, 1);
  layout->addLayout(buttons);

  // Qt passes the new row first, and the lambda ignores the other arguments. The row is -1 when no
  // cell is current, hence the lower bound before failed() is asked.
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
    problems_button_->setEnabled(row >= 0 && row < batch_.rows() && batch_.failed(row));
  });
  // A double click arrives for successful rows too, whatever the button's state, so OnShowProblems
  // checks the row itself.
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { OnShowProblems(); });
  connect(problems_button_, &QPushButton::clicked, this, &BatchResultWindow::OnShowProblems);
  connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
  resize(WithinScreen(this, QSize(em * 52, em * 20)));
}

void BatchResultWindow::OnShowProblems() {
  const int row = table_->currentRow();
  if (row < 0 || row >= batch_.rows() || !batch_.failed(row)) return;
  // The list is a local that the window works on; exec() blocks until the window closes, and the
  // window, declared later, is destroyed first.
  dialog::ProblemList list = batch_.ListOf(row);
  ProblemListWindow window(list, chooser_, boxes_, this);
  window.exec();
}

}  // namespace tuvo::app
