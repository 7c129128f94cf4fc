// The message boxes of the main dialog and the engine: warnings with the
// caption "警告!" and the conversion summary with the caption "提醒". The
// program shows them modally; tests observe and close them in their place.
#pragma once

#include <QString>
#include <memory>

#include "dialog/dialog_controller.h"

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace tuvo::app {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A warning of the conversion: no owner window, the warning icon, an OK
  // button only.
  // `detail` (what went wrong and what to do) stands below the text, wrapped;
  // `trace`, when not empty, is the box's detailed text behind a button (the
  // technical description, for support). When `more` is not empty (what else
  // the workbook's check found) it stands below the detail with the button
  // "查看全部问题". Returns when the user has closed it: true when by that button.
  virtual bool ShowWarning(const QString& text, const QString& detail, const QString& trace,
                           const QString& more) = 0;
  // The summary of a successful conversion, owned by `owner`: OK and
  // "打开所在文件夹"; below the text the document's `totals` and, when not
  // empty, the `advice` with "查看建议".
  virtual dialog::BoxAnswer ShowSummary(QWidget* owner, const QString& text, const QString& totals,
                                        const QString& advice) = 0;
  // A notice owned by `owner`, caption "提醒", OK only.
  virtual void ShowNotice(QWidget* owner, const QString& text) = 0;
};

std::unique_ptr<QMessageBox> MakeWarningBox(const QString& text, const QString& detail,
                                            const QString& trace, const QString& more = {});
std::unique_ptr<QMessageBox> MakeSummaryBox(QWidget* owner, const QString& text,
                                            const QString& totals = {}, const QString& advice = {});
// The button of a box that opens the problem list ("查看全部问题", "查看建议"),
// and the summary's "打开所在文件夹"; null when the box has none.
QAbstractButton* FindingsButton(const QMessageBox& box);
QAbstractButton* OpenFolderButton(const QMessageBox& box);

// Shows the boxes above and waits until the user closes them.
class ModalMessageBoxes : public MessageBoxes {
 public:
  bool ShowWarning(const QString& text, const QString& detail, const QString& trace,
                   const QString& more) override;
  dialog::BoxAnswer ShowSummary(QWidget* owner, const QString& text, const QString& totals,
                                const QString& advice) override;
  void ShowNotice(QWidget* owner, const QString& text) override;
};

}  // namespace tuvo::app
