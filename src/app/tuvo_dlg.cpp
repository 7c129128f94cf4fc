/*
 * Draws the main window and joins it to the dialog controller in both directions. Clicks, menu
 * entries and dropped files become calls to the controller, which calls back through the private
 * DialogView methods to ask for files, show paths and progress, and open boxes or result windows.
 * The controller holds the chosen paths, and the edit boxes only display them. Paths cross this
 * border as the file system's bytes, converted with QFile::encodeName() and decodeName(), while
 * other texts are UTF-8.
 */
#include "app/tuvo_dlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/batch_result_window.h"
#include "app/dialog_units.h"
#include "app/file_chooser.h"
#include "app/guide_window.h"
#include "app/message_boxes.h"
#include "app/problem_list_window.h"
#include "dialog/dialog_words.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"

namespace tuvo::app {
namespace {

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QLineEdit* MakePathBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  // Shows the chosen path; what it shows is what is converted, so it cannot be
  // edited, only selected and copied.
  box->setReadOnly(true);
  // A file dropped on the box is thereby left to the dialog's own drop handlers.
  box->setAcceptDrops(false);
  return box;
}

// The local files a drag carries; empty when it carries anything else.
QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // One item that is not a local file rejects the whole drag: two workbooks and a web link give
    // an empty list, not two files.
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return {};
    files << url.toLocalFile();
  }
  return files;
}

// A workbook is only ever read: whatever the source proposes, a drop is a
// copy, so that no file manager removes the workbook after a "move".
template <typename Event>
void AcceptAsCopy(Event* event) {
  if (DroppedFiles(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

}  // namespace

// Laid out in dialog units on a 301 x 158 client area; the controls keep their
// places when the frame is resized.
CTuvoDlg::CTuvoDlg(SpreadsheetFactory spreadsheet, FileChooser& chooser, MessageBoxes& boxes,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      chooser_(chooser),
      boxes_(boxes),
      controller_(*this, std::move(spreadsheet)) {
  // The controller was given *this before a single widget existed, so its constructor must not
  // call the view. The font is set first because the dialog units below are built from it.
  setFont(DialogFont());
  setWindowTitle(Text(dialog::words::kDialogTitle));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);
  const DialogUnits du(font());

  ok_button_ = new QPushButton(Text(dialog::words::kOkButton), this);
  ok_button_->setGeometry(du.Rect(73, 122, 50, 14));
  ok_button_->setDefault(true);

  exit_button_ = new QPushButton(Text(dialog::words::kExitButton), this);
  exit_button_->setGeometry(du.Rect(174, 122, 50, 14));

  excel_edit_ = MakePathBox(this);
  excel_edit_->setGeometry(du.Rect(32, 28, 193, 14));

  xml_edit_ = MakePathBox(this);
  xml_edit_->setGeometry(du.Rect(31, 51, 193, 14));

  progress_bar_ = new QProgressBar(this);
  progress_bar_->setGeometry(du.Rect(30, 91, 255, 11));
  progress_bar_->setTextVisible(false);
  progress_bar_->setRange(0, 10);
  progress_bar_->setValue(0);

  choose_excel_button_ = new QPushButton(Text(dialog::words::kChooseWorkbookButton), this);
  choose_excel_button_->setGeometry(du.Rect(228, 28, 55, 14));

  choose_xml_button_ = new QPushButton(Text(dialog::words::kChooseOutputButton), this);
  choose_xml_button_->setGeometry(du.Rect(228, 51, 54, 14));

  // Each call puts its second widget right after its first, so the pairs form one chain and have
  // to run in this order.
  setTabOrder(ok_button_, exit_button_);
  setTabOrder(exit_button_, excel_edit_);
  setTabOrder(excel_edit_, xml_edit_);
  setTabOrder(xml_edit_, choose_excel_button_);
  setTabOrder(choose_excel_button_, choose_xml_button_);

  about_action_ = new QAction(Text(dialog::words::kAboutMenuEntry), this);
  check_action_ = new QAction(Text(dialog::words::kCheckMenuEntry), this);
  template_action_ = new QAction(Text(dialog::words::kTemplateMenuEntry), this);
  guide_action_ = new QAction(Text(dialog::words::kGuideMenuEntry), this);
  guide_action_->setShortcut(QKeySequence(Qt::Key_F1));
  // F1 works from anywhere in this window, but only because addActions() below attaches the action
  // to the dialog.
  guide_action_->setShortcutContext(Qt::WindowShortcut);
  auto* below_about = new QAction(this);
  below_about->setSeparator(true);
  addActions({about_action_, below_about, check_action_, template_action_, guide_action_});

  connect(ok_button_, &QPushButton::clicked, this, &CTuvoDlg::OnConvert);
  // Rejecting ends the dialog's exec(), just as the frame's close button does.
  connect(exit_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(choose_excel_button_, &QPushButton::clicked, this, &CTuvoDlg::OnChooseExcel);
  connect(choose_xml_button_, &QPushButton::clicked, this, &CTuvoDlg::OnChooseXml);
  connect(about_action_, &QAction::triggered, this, &CTuvoDlg::OnAbout);
  connect(check_action_, &QAction::triggered, this, &CTuvoDlg::OnCheckWorkbook);
  connect(template_action_, &QAction::triggered, this, &CTuvoDlg::OnNewTemplate);
  connect(guide_action_, &QAction::triggered, this, &CTuvoDlg::OnGuide);

  resize(du.Size(301, 158));
  ok_button_->setFocus();
}

QString CTuvoDlg::excel_path() const {
  // Read from the controller and not from the edit box, so the result is the path a conversion
  // would use.
  return QFile::decodeName(QByteArray::fromStdString(controller_.excel_path()));
}

QString CTuvoDlg::xml_path() const {
  return QFile::decodeName(QByteArray::fromStdString(controller_.xml_path()));
}

void CTuvoDlg::ChooseWorkbook(const std::string& path) { controller_.ChooseWorkbook(path); }

void CTuvoDlg::ConvertWorkbooks(const std::vector<std::string>& workbooks) {
  controller_.ConvertWorkbooks(workbooks);
}

void CTuvoDlg::OnChooseExcel() { controller_.OnChooseExcel(); }

void CTuvoDlg::OnChooseXml() { controller_.OnChooseXml(); }

void CTuvoDlg::OnConvert() { controller_.OnConvert(); }

std::optional<std::string> CTuvoDlg::ChooseFile() {
  const std::optional<QString> path = chooser_.ChooseFile(this);
  // No path means that nothing was chosen, which is passed on as nullopt and not as an empty path.
  if (!path) return std::nullopt;
  return QFile::encodeName(*path).toStdString();
}

std::vector<std::string> CTuvoDlg::ChooseWorkbooks() {
  std::vector<std::string> paths;
  for (const QString& file : chooser_.ChooseFiles(this)) {
    paths.push_back(QFile::encodeName(file).toStdString());
  }
  return paths;
}

void CTuvoDlg::ShowWorkbookPath(const std::string& path) {
  excel_edit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CTuvoDlg::ShowOutputPath(const std::string& path) {
  xml_edit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

// The bar runs from 0 to 10, so position 5 fills half of it. QProgressBar ignores a value outside
// its range: 11 would leave the bar as it was.
void CTuvoDlg::SetProgressPosition(int position) { progress_bar_->setValue(position); }

dialog::BoxAnswer CTuvoDlg::ShowWarning(const dialog::WarningBox& box) {
  // This box has a single extra button, so a bool is enough and becomes one of two answers;
  // kOpenFolder can come only from the summary.
  const bool findings =
      boxes_.ShowWarning(QString::fromStdString(box.text), QString::fromStdString(box.detail),
                         QString::fromStdString(box.trace), QString::fromStdString(box.more));
  return findings ? dialog::BoxAnswer::kShowFindings : dialog::BoxAnswer::kClosed;
}

dialog::BoxAnswer CTuvoDlg::ShowSummary(const dialog::SummaryBox& box) {
  return boxes_.ShowSummary(this, QString::fromStdString(box.text),
                            QString::fromStdString(box.totals), QString::fromStdString(box.advice));
}

void CTuvoDlg::ShowProblemList(dialog::ProblemList& list) {
  // The window lives on the stack and exec() blocks, so it is gone again before this call returns
  // and the list is needed no longer than that.
  ProblemListWindow window(list, chooser_, boxes_, this);
  window.exec();
}

void CTuvoDlg::ShowBatchResult(dialog::BatchResult& batch) {
  BatchResultWindow window(batch, chooser_, boxes_, this);
  window.exec();
}

void CTuvoDlg::OpenFolderOf(const std::string& file) {
  chooser_.OpenFolderOf(QFile::decodeName(QByteArray::fromStdString(file)));
}

std::optional<InvoiceKind> CTuvoDlg::ChooseTemplateKind() {
  QStringList titles;
  // The titles are gathered in the order of Layouts(), so that a position in one is a position in
  // the other.
  for (const TemplateLayout* layout : Layouts()) {
    titles << QString::fromStdString(ToUtf8(layout->title));
  }
  QInputDialog dialog(this);
  dialog.setWindowTitle(Text(dialog::words::kTemplateCaption));
  dialog.setLabelText(Text(dialog::words::kTemplatePrompt));
  dialog.setComboBoxItems(titles);
  dialog.setComboBoxEditable(false);
  dialog.setOkButtonText(Text(dialog::words::kOkButton));
  dialog.setCancelButtonText(Text(dialog::words::kCancelButton));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The chosen title is turned back into its position: the third title gives index 2 and so the
  // kind of Layouts()[2]. Titles must differ, as indexOf() returns the first match.
  const qsizetype index = titles.indexOf(dialog.textValue());
  if (index < 0) return std::nullopt;
  return Layouts()[static_cast<std::size_t>(index)]->kind;
}

std::optional<std::string> CTuvoDlg::ChooseWorkbookToSave(const std::string& suggested_name) {
  const std::optional<QString> path =
      chooser_.ChooseSaveFile(this, QString::fromStdString(suggested_name));
  if (!path) return std::nullopt;
  return QFile::encodeName(*path).toStdString();
}

void CTuvoDlg::ShowNotice(const std::string& text) {
  boxes_.ShowNotice(this, QString::fromStdString(text));
}

void CTuvoDlg::Trace(const std::string& text) { std::cerr << text << '\n' << std::flush; }

void CTuvoDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CTuvoDlg::OnCheckWorkbook() { controller_.OnCheckWorkbook(); }

void CTuvoDlg::OnNewTemplate() { controller_.OnNewTemplate(); }

void CTuvoDlg::OnGuide() {
  // Made on first use and then kept, so a second request brings the same window forward. The
  // pointer is never reset here, so the guide must not delete itself on closing; as a child it is
  // destroyed with this dialog.
  if (guide_window_ == nullptr) guide_window_ = new GuideWindow(this);
  // show() returns at once, unlike the exec() of the other windows, so the guide can stay open
  // during work.
  guide_window_->show();
  guide_window_->raise();
  guide_window_->activateWindow();
}

void CTuvoDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  // The menu borrows the dialog's own actions, so an action added in the constructor appears here
  // without further code. The path boxes handle a right click themselves and show their own menu.
  menu.addActions(actions());
  menu.exec(event->globalPos());
}

// Qt sends the later move and drop events only if this one was accepted.
void CTuvoDlg::dragEnterEvent(QDragEnterEvent* event) { AcceptAsCopy(event); }

void CTuvoDlg::dragMoveEvent(QDragMoveEvent* event) { AcceptAsCopy(event); }

void CTuvoDlg::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) {
    event->ignore();
    return;
  }
  // Set again for the drop itself, since this is the action reported to the source of the drag.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // A single file is only chosen, and the user still starts the conversion; two or more are
  // converted without another click.
  if (files.size() == 1) {
    controller_.ChooseWorkbook(QFile::encodeName(files.first()).toStdString());
    return;
  }
  // The timer's lambda takes its own copy, because this vector is gone by the time the lambda
  // runs.
  std::vector<std::string> workbooks;
  for (const QString& file : files) workbooks.push_back(QFile::encodeName(file).toStdString());
  // After the drop has returned to its source: the run and its result window
  // have event loops of their own.
  QTimer::singleShot(0, this, [this, workbooks] { controller_.ConvertWorkbooks(workbooks); });
}

}  // namespace tuvo::app
