// The message boxes of the main dialog and the engine: warnings with the
// caption "警告!" and the conversion summary with the caption "提醒". The
// program shows them modally; tests observe and close them in their place.
#pragma once

#include <QString>
#include <memory>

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
  // technical description, for support). Returns when the user has closed it.
  virtual void ShowWarning(const QString& text, const QString& detail, const QString& trace) = 0;
  // The summary of a successful conversion, owned by `owner`, no icon, an OK
  // button only.
  virtual void ShowSummary(QWidget* owner, const QString& text) = 0;
};

std::unique_ptr<QMessageBox> MakeWarningBox(const QString& text, const QString& detail,
                                            const QString& trace);
std::unique_ptr<QMessageBox> MakeSummaryBox(QWidget* owner, const QString& text);

// Shows the boxes above and waits until the user closes them.
class ModalMessageBoxes : public MessageBoxes {
 public:
  void ShowWarning(const QString& text, const QString& detail, const QString& trace) override;
  void ShowSummary(QWidget* owner, const QString& text) override;
};

}  // namespace tuvo::app
