// What the conversion run shows, routed to the main dialog: its warnings as
// message boxes (the text, its detail below it, and the trace that explains
// it behind the box's details button), its progress on the dialog's bar, its
// trace also to the standard error stream. Details are always in Chinese.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "engine/ui_port.h"

class QProgressBar;

namespace tuvo::app {

class MessageBoxes;

// Lives for one conversion run.
class DialogUserInterface : public UserInterface {
 public:
  DialogUserInterface(QProgressBar& bar, MessageBoxes& boxes);

  void ShowWarning(const Warning& warning) override;
  void Trace(const std::string& text) override;
  void SetProgressStep(int step) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;

 private:
  QProgressBar& bar_;
  MessageBoxes& boxes_;
  int step_ = 10;
  QStringList trace_;  // entries not yet shown in a box
};

}  // namespace tuvo::app
