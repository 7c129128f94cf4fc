#include "app/dialog_ui.h"

#include <QProgressBar>
#include <algorithm>
#include <iostream>

#include "app/message_boxes.h"
#include "engine/messages.h"

namespace tuvo::app {

DialogUserInterface::DialogUserInterface(QProgressBar& bar, MessageBoxes& boxes)
    : bar_(bar), boxes_(boxes) {}

void DialogUserInterface::ShowWarning(const std::string& text) {
  Finish();
  const QString message = QString::fromStdString(text);
  // The run writes the causes of a fault to the trace right after it has shown
  // the fault message and then ends; the box waits for them until then.
  if (text == messages::kFault) {
    pending_ = message;
    return;
  }
  Show(message);
}

void DialogUserInterface::Trace(const std::string& text) {
  std::cerr << text << '\n' << std::flush;
  trace_.append(QString::fromStdString(text));
}

void DialogUserInterface::SetProgressStep(int step) { step_ = step; }

void DialogUserInterface::StepProgress() {
  bar_.setValue(std::clamp(bar_.value() + step_, bar_.minimum(), bar_.maximum()));
}

void DialogUserInterface::SetProgressPosition(int position) {
  bar_.setValue(std::clamp(position, bar_.minimum(), bar_.maximum()));
}

void DialogUserInterface::Finish() {
  if (pending_) {
    const QString message = *pending_;
    pending_.reset();
    Show(message);
  }
}

void DialogUserInterface::Show(const QString& text) {
  const QString details = trace_.join(QLatin1Char('\n'));
  trace_.clear();
  boxes_.ShowWarning(text, details);
}

}  // namespace tuvo::app
