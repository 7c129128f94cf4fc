#include "app/message_boxes.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>

#include "engine/messages.h"

namespace tuvo::app {
namespace {

constexpr int kDetailWidth = 480;  // pixels

std::unique_ptr<QMessageBox> MakeBox(QWidget* owner, QMessageBox::Icon icon,
                                     std::string_view caption, const QString& text) {
  auto box =
      std::make_unique<QMessageBox>(icon, QString::fromUtf8(caption), text, QMessageBox::Ok, owner);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ok->setText(QString::fromUtf8(messages::kOkButton));
  ok->setIcon(QIcon());  // a plain button, like the dialog's own
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWarningBox(const QString& text, const QString& detail,
                                            const QString& trace) {
  std::unique_ptr<QMessageBox> box =
      MakeBox(nullptr, QMessageBox::Warning, messages::kWarningCaption, text);
  if (!detail.isEmpty()) {
    box->setInformativeText(detail);
    // Wide enough for a path and a sentence a line, wrapped below that.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      label->setMinimumWidth(kDetailWidth);
      label->setWordWrap(true);
    }
  }
  if (!trace.isEmpty()) {
    box->setDetailedText(trace);
  }
  return box;
}

std::unique_ptr<QMessageBox> MakeSummaryBox(QWidget* owner, const QString& text) {
  return MakeBox(owner, QMessageBox::NoIcon, messages::kSummaryCaption, text);
}

void ModalMessageBoxes::ShowWarning(const QString& text, const QString& detail,
                                    const QString& trace) {
  MakeWarningBox(text, detail, trace)->exec();
}

void ModalMessageBoxes::ShowSummary(QWidget* owner, const QString& text) {
  MakeSummaryBox(owner, text)->exec();
}

}  // namespace tuvo::app
