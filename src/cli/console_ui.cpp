#include "cli/console_ui.h"

#include "engine/messages.h"

namespace tuvo::cli {

ConsoleUserInterface::ConsoleUserInterface(std::ostream& err, bool quiet, bool progress)
    : err_(err), quiet_(quiet), progress_(progress && !quiet) {}

void ConsoleUserInterface::ShowWarning(const std::string& text) {
  messages_.push_back(text);
  if (quiet_) return;
  FinishProgress();
  err_ << messages::kWarningCaption << ' ' << text << '\n';
  err_.flush();
}

void ConsoleUserInterface::Trace(const std::string& text) {
  trace_.push_back(text);
  if (quiet_) return;
  FinishProgress();
  err_ << text << '\n';
  err_.flush();
}

void ConsoleUserInterface::SetProgressStep(int step) { step_ = step; }

void ConsoleUserInterface::StepProgress() {
  // The bar wraps to 0 past its upper end, as a progress control does.
  position_ += step_;
  if (position_ > 10) position_ = 0;
  DrawProgress();
}

void ConsoleUserInterface::SetProgressPosition(int position) {
  position_ = position;
  DrawProgress();
}

void ConsoleUserInterface::DrawProgress() {
  if (!progress_) return;
  const int filled = position_ < 0 ? 0 : (position_ > 10 ? 10 : position_);
  err_ << "\r[" << std::string(static_cast<std::size_t>(filled) * 2, '#')
       << std::string(static_cast<std::size_t>(10 - filled) * 2, ' ') << "] " << filled * 10 << '%';
  err_.flush();
  progress_drawn_ = true;
}

void ConsoleUserInterface::FinishProgress() {
  if (!progress_drawn_) return;
  err_ << '\n';
  err_.flush();
  progress_drawn_ = false;
}

}  // namespace tuvo::cli
