#include "app/message_boxes.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

#include "engine/messages.h"

namespace tuvo::app {
namespace {

std::unique_ptr<QMessageBox> MakeBox(QWidget* owner, std::string_view caption,
                                     const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromUtf8(caption), text,
                                           QMessageBox::Ok, owner);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ok->setText(QString::fromUtf8(messages::kOkButton));
  ok->setIcon(QIcon());  // a plain button, like the dialog's own
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  box->setTextFormat(Qt::PlainText);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWarningBox(const QString& text, const QString& details) {
  std::unique_ptr<QMessageBox> box = MakeBox(nullptr, messages::kWarningCaption, text);
  if (!details.isEmpty()) {
    box->setDetailedText(details);
  }
  return box;
}

std::unique_ptr<QMessageBox> MakeSummaryBox(QWidget* owner, const QString& text) {
  return MakeBox(owner, messages::kSummaryCaption, text);
}

void ModalMessageBoxes::ShowWarning(const QString& text, const QString& details) {
  MakeWarningBox(text, details)->exec();
}

void ModalMessageBoxes::ShowSummary(QWidget* owner, const QString& text) {
  MakeSummaryBox(owner, text)->exec();
}

}  // namespace tuvo::app
