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
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/dialog_ui.h"
#include "app/dialog_units.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "engine/output_path.h"

QString g_excelPath;
QString g_xmlPath;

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
      spreadsheet_(std::move(spreadsheet)),
      chooser_(chooser),
      boxes_(boxes) {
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

void CTuvoDlg::OnChooseExcel() {
  const std::optional<QString> path = chooser_.ChooseFile(this);
  if (path) {
    ChooseWorkbook(*path);
  }
}

void CTuvoDlg::ChooseWorkbook(const QString& path) {
  g_excelPath = path;
  excel_edit_->setText(g_excelPath);
  if (const std::optional<std::string> xml = DeriveOutputPath(path.toStdString())) {
    g_xmlPath = QString::fromStdString(*xml);
    xml_edit_->setText(g_xmlPath);
  }
}

void CTuvoDlg::OnChooseXml() {
  const std::optional<QString> path = chooser_.ChooseFile(this);
  if (path) {
    g_xmlPath = *path;
    xml_edit_->setText(g_xmlPath);
  }
}

void CTuvoDlg::OnConvert() {
  // A run shows its warnings and the summary in boxes with event loops of their
  // own; a command given meanwhile does not start a second run.
  if (converting_) {
    return;
  }
  converting_ = true;
  progress_bar_->setRange(0, 10);
  // Nothing is said when a path is missing.
  if (!g_excelPath.isEmpty() && !g_xmlPath.isEmpty()) {
    Convert(g_excelPath, g_xmlPath);
  }
  progress_bar_->setValue(0);
  converting_ = false;
}

void CTuvoDlg::Convert(QString excel_path, QString xml_path) {
  const QString& dst_conv = xml_path;  // the summary shows the path as chosen
  DialogUserInterface ui(*progress_bar_, boxes_);
  std::int32_t result = -1;
  try {
    result = ConvertToXml(QFile::encodeName(excel_path).toStdString(),
                          QFile::encodeName(xml_path).toStdString(), ui, spreadsheet_);
  } catch (const std::exception& error) {
    // Anything the engine lets through ends the run like a fault.
    ui.Trace(error.what());
    ui.ShowWarning({std::string(messages::kFault), "internal-error",
                    messages::Detail(ui.language(), "internal-error", {})});
    result = -1;
  }
  if (result >= 0) {
    boxes_.ShowSummary(this,
                       QString::fromStdString(messages::Summary(result, dst_conv.toStdString())));
  }
}

void CTuvoDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CTuvoDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(about_action_);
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
  ChooseWorkbook(*path);
}

}  // namespace tuvo::app
