#include "app/tuvo_dlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/dialog_units.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "engine/messages.h"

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
  box->setAcceptDrops(false);
  return box;
}

// The one local file a drag carries, if it carries exactly one.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) {
    return std::nullopt;
  }
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile() || urls.first().toLocalFile().isEmpty()) {
    return std::nullopt;
  }
  return urls.first().toLocalFile();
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
  setFont(DialogFont());
  setWindowTitle(Text(messages::kDialogTitle));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);
  const DialogUnits du(font());

  ok_button_ = new QPushButton(Text(messages::kOkButton), this);
  ok_button_->setGeometry(du.Rect(73, 122, 50, 14));
  ok_button_->setDefault(true);

  exit_button_ = new QPushButton(Text(messages::kExitButton), this);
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

  choose_excel_button_ = new QPushButton(Text(messages::kChooseWorkbookButton), this);
  choose_excel_button_->setGeometry(du.Rect(228, 28, 55, 14));

  choose_xml_button_ = new QPushButton(Text(messages::kChooseOutputButton), this);
  choose_xml_button_->setGeometry(du.Rect(228, 51, 54, 14));

  setTabOrder(ok_button_, exit_button_);
  setTabOrder(exit_button_, excel_edit_);
  setTabOrder(excel_edit_, xml_edit_);
  setTabOrder(xml_edit_, choose_excel_button_);
  setTabOrder(choose_excel_button_, choose_xml_button_);

  about_action_ = new QAction(Text(messages::kAboutMenuEntry), this);
  about_action_->setShortcut(QKeySequence(Qt::Key_F1));
  about_action_->setShortcutContext(Qt::WindowShortcut);
  addAction(about_action_);

  connect(ok_button_, &QPushButton::clicked, this, &CTuvoDlg::OnConvert);
  connect(exit_button_, &QPushButton::clicked, this, &QDialog::reject);
  connect(choose_excel_button_, &QPushButton::clicked, this, &CTuvoDlg::OnChooseExcel);
  connect(choose_xml_button_, &QPushButton::clicked, this, &CTuvoDlg::OnChooseXml);
  connect(about_action_, &QAction::triggered, this, &CTuvoDlg::OnAbout);

  resize(du.Size(301, 158));
  ok_button_->setFocus();
}

QString CTuvoDlg::excel_path() const {
  return QFile::decodeName(QByteArray::fromStdString(controller_.excel_path()));
}

QString CTuvoDlg::xml_path() const {
  return QFile::decodeName(QByteArray::fromStdString(controller_.xml_path()));
}

void CTuvoDlg::ChooseWorkbook(const std::string& path) { controller_.ChooseWorkbook(path); }

void CTuvoDlg::OnChooseExcel() { controller_.OnChooseExcel(); }

void CTuvoDlg::OnChooseXml() { controller_.OnChooseXml(); }

void CTuvoDlg::OnConvert() { controller_.OnConvert(); }

std::optional<std::string> CTuvoDlg::ChooseFile() {
  const std::optional<QString> path = chooser_.ChooseFile(this);
  if (!path) return std::nullopt;
  return QFile::encodeName(*path).toStdString();
}

void CTuvoDlg::ShowWorkbookPath(const std::string& path) {
  excel_edit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CTuvoDlg::ShowOutputPath(const std::string& path) {
  xml_edit_->setText(QFile::decodeName(QByteArray::fromStdString(path)));
}

void CTuvoDlg::SetProgressPosition(int position) { progress_bar_->setValue(position); }

void CTuvoDlg::ShowWarning(const std::string& text, const std::string& detail,
                           const std::string& trace) {
  boxes_.ShowWarning(QString::fromStdString(text), QString::fromStdString(detail),
                     QString::fromStdString(trace));
}

void CTuvoDlg::ShowSummary(const std::string& text) {
  boxes_.ShowSummary(this, QString::fromStdString(text));
}

void CTuvoDlg::Trace(const std::string& text) { std::cerr << text << '\n' << std::flush; }

void CTuvoDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CTuvoDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addActions(actions());
  menu.exec(event->globalPos());
}

void CTuvoDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CTuvoDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppedFile(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void CTuvoDlg::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedFile(event->mimeData());
  if (!path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  controller_.ChooseWorkbook(QFile::encodeName(*path).toStdString());
}

}  // namespace tuvo::app
