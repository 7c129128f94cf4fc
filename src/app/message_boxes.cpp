/*
 * Builds the warning and summary boxes and turns the button the user clicked into an answer. One
 * helper sets up what the boxes share, and the two Make functions add the lower text and the extra
 * buttons, each marked with a role string. The modal class builds a box, runs it, then looks the
 * marked button up again and compares it with the clicked one. Building is separate from running,
 * so a box can be examined without waiting for a user.
 */
#include "app/message_boxes.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QVariant>

#include "dialog/dialog_words.h"
#include "engine/messages.h"

namespace tuvo::app {
namespace {

constexpr int kDetailWidth = 480;  // pixels

std::unique_ptr<QMessageBox> MakeBox(QWidget* owner, QMessageBox::Icon icon,
                                     std::string_view caption, const QString& text) {
  auto box =
      std::make_unique<QMessageBox>(icon, QString::fromUtf8(caption), text, QMessageBox::Ok, owner);
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  ok->setText(QString::fromUtf8(dialog::words::kOkButton));
  ok->setIcon(QIcon());  // a plain button, like the dialog's own
  box->setDefaultButton(QMessageBox::Ok);
  // Escape and the frame's close button count as a click on OK, whatever other buttons are added
  // later.
  box->setEscapeButton(QMessageBox::Ok);
  // Plain text stops Qt from guessing at HTML, so a message that contains tags is shown letter for
  // letter.
  box->setTextFormat(Qt::PlainText);
  return box;
}

// The property that marks a box's own buttons.
constexpr char kRole[] = "tuvo_role";

QAbstractButton* AddButton(QMessageBox& box, std::string_view text, const char* role) {
  QPushButton* button = box.addButton(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QMessageBox::ActionRole);
  // The caption is for the user only; ButtonOf() finds the button by this property, so the wording
  // can change freely.
  button->setProperty(kRole, QString::fromLatin1(role));
  return button;
}

QAbstractButton* ButtonOf(const QMessageBox& box, const char* role) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->property(kRole).toString() == QLatin1String(role)) return button;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeWarningBox(const QString& text, const QString& detail,
                                            const QString& trace, const QString& more) {
  std::unique_ptr<QMessageBox> box =
      MakeBox(nullptr, QMessageBox::Warning, messages::kWarningCaption, text);
  // With both texts present a blank line parts them; one alone stands without it, and with neither
  // no informative text is set.
  const QString below = more.isEmpty()     ? detail
                        : detail.isEmpty() ? more
                                           : detail + QStringLiteral("\n\n") + more;
  if (!below.isEmpty()) {
    box->setInformativeText(below);
    // Wide enough for a path and a sentence a line, wrapped below that.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      // Qt creates this label in setInformativeText(), so the lookup has to follow that call. The
      // object name is internal to Qt; if it is not found, the box keeps its default width.
      label->setMinimumWidth(kDetailWidth);
      label->setWordWrap(true);
    }
  }
  if (!trace.isEmpty()) {
    box->setDetailedText(trace);
  }
  if (!more.isEmpty()) AddButton(*box, dialog::words::kShowAllProblemsButton, "findings");
  return box;
}

std::unique_ptr<QMessageBox> MakeSummaryBox(QWidget* owner, const QString& text,
                                            const QString& totals, const QString& advice) {
  std::unique_ptr<QMessageBox> box =
      MakeBox(owner, QMessageBox::NoIcon, dialog::words::kSummaryCaption, text);
  QStringList below;
  if (!totals.isEmpty()) below << totals;
  if (!advice.isEmpty()) {
    below << advice;
    AddButton(*box, dialog::words::kShowAdviceButton, "findings");
  }
  if (!below.isEmpty()) box->setInformativeText(below.join(QStringLiteral("\n\n")));
  AddButton(*box, dialog::words::kOpenFolderButton, "folder");
  return box;
}

QAbstractButton* FindingsButton(const QMessageBox& box) { return ButtonOf(box, "findings"); }

QAbstractButton* OpenFolderButton(const QMessageBox& box) { return ButtonOf(box, "folder"); }

bool ModalMessageBoxes::ShowWarning(const QString& text, const QString& detail,
                                    const QString& trace, const QString& more) {
  const std::unique_ptr<QMessageBox> box = MakeWarningBox(text, detail, trace, more);
  box->exec();
  // The null check matters: a box without the findings button makes FindingsButton() null as well,
  // and two nulls would compare equal and report a click.
  return box->clickedButton() != nullptr && box->clickedButton() == FindingsButton(*box);
}

dialog::BoxAnswer ModalMessageBoxes::ShowSummary(QWidget* owner, const QString& text,
                                                 const QString& totals, const QString& advice) {
  const std::unique_ptr<QMessageBox> box = MakeSummaryBox(owner, text, totals, advice);
  box->exec();
  QAbstractButton* clicked = box->clickedButton();
  if (clicked == nullptr) return dialog::BoxAnswer::kClosed;
  if (clicked == FindingsButton(*box)) return dialog::BoxAnswer::kShowFindings;
  if (clicked == OpenFolderButton(*box)) return dialog::BoxAnswer::kOpenFolder;
  // OK ends here and gives the same answer as no button at all.
  return dialog::BoxAnswer::kClosed;
}

void ModalMessageBoxes::ShowNotice(QWidget* owner, const QString& text) {
  MakeBox(owner, QMessageBox::NoIcon, dialog::words::kSummaryCaption, text)->exec();
}

}  // namespace tuvo::app
