/*
 * Passes the engine's callbacks on to the progress bar and the message boxes. Trace entries gather
 * in trace_ until the next warning takes them all, so a box shows just what was traced since the
 * one before.
 */
#include "app/dialog_ui.h"

#include <QProgressBar>
#include <algorithm>
#include <iostream>

#include "app/message_boxes.h"

namespace tuvo::app {

DialogUserInterface::DialogUserInterface(QProgressBar& bar, MessageBoxes& boxes)
    : bar_(bar), boxes_(boxes) {}

void DialogUserInterface::ShowWarning(const Warning& warning) {
  const QString trace = trace_.join(QLatin1Char('\n'));
  // Emptied before the box opens, so entries traced later belong to the next warning.
  trace_.clear();
  boxes_.ShowWarning(QString::fromStdString(warning.text), QString::fromStdString(warning.detail),
                     trace);
}

void DialogUserInterface::Trace(const std::string& text) {
  std::cerr << text << '\n' << std::flush;
  trace_.append(QString::fromStdString(text));
}

void DialogUserInterface::SetProgressStep(int step) { step_ = step; }

void DialogUserInterface::StepProgress() {
  // QProgressBar ignores a value outside its range, so an unclamped last step would leave the bar
  // short of its end.
  bar_.setValue(std::clamp(bar_.value() + step_, bar_.minimum(), bar_.maximum()));
}

void DialogUserInterface::SetProgressPosition(int position) {
  bar_.setValue(std::clamp(position, bar_.minimum(), bar_.maximum()));
}

}  // namespace tuvo::app
