// What the conversion run shows, routed to the main dialog: its warnings as
// message boxes, its progress on the dialog's bar, its trace to the standard
// error stream. The trace is also kept, so that the fault box can say what went
// wrong ("the file is not a workbook", "cell C7 holds #N/A") in its details.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "engine/ui_port.h"

class QProgressBar;

namespace tuvo::app {

class MessageBoxes;

// Lives for one conversion run.
class DialogUserInterface : public UserInterface {
 public:
  DialogUserInterface(QProgressBar& bar, MessageBoxes& boxes);

  void ShowWarning(const std::string& text) override;
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;

  // Shows the fault box held back for its causes. Called when the run is over.
  void Finish();

 private:
  void Show(const QString& text);

  QProgressBar& bar_;
  MessageBoxes& boxes_;
  int step_ = 10;
  QStringList trace_;               // entries not yet shown in a box
  std::optional<QString> pending_;  // the fault message, until the run is over
};

}  // namespace tuvo::app
