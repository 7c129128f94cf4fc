/*
 * Prints a run's warnings, trace entries and progress bar to one stream, and keeps the warnings
 * and trace entries for later reading. Trace entries wait in a list until the next printed
 * warning, or FinishProgress, writes those still pending. The bar leaves its line open, so
 * ShowWarning and FinishProgress end that line before they write; WriteLines does not do so
 * itself.
 */
#include "cli/console_ui.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include "engine/messages.h"

namespace tuvo::cli {

ConsoleUserInterface::ConsoleUserInterface(std::ostream& err, bool quiet, bool progress,
                                           Language language, std::string prefix, bool verbose)
    : err_(err),
      quiet_(quiet),
      progress_(progress && !quiet),
      verbose_(verbose),
      language_(language),
      prefix_(std::move(prefix)) {}

void ConsoleUserInterface::WriteLines(const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count at the end of the text.
    err_ << prefix_ << std::string_view(text).substr(start, end - start) << '\n';
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void ConsoleUserInterface::ShowWarning(const Warning& warning) {
  // Kept before the quiet test, so that warnings() is complete even when nothing is printed.
  warnings_.push_back(warning);
  if (quiet_) return;
  EndProgressLine();
  WriteLines(std::string(messages::kWarningCaption) + ' ' + warning.text);
  if (!warning.detail.empty()) WriteLines(warning.detail);
  WritePendingTrace();
  err_.flush();
}

void ConsoleUserInterface::Trace(const std::string& text) { trace_.push_back(text); }

void ConsoleUserInterface::WritePendingTrace() {
  if (!verbose_) return;
  for (; trace_written_ < trace_.size(); ++trace_written_) WriteLines(trace_[trace_written_]);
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
  // Position 7 draws 14 marks, 6 blanks and 70%. The clamp keeps both counts from going negative,
  // which as size_t would be huge.
  const int filled = position_ < 0 ? 0 : (position_ > 10 ? 10 : position_);
  err_ << "\r[" << std::string(static_cast<std::size_t>(filled) * 2, '#')
       << std::string(static_cast<std::size_t>(10 - filled) * 2, ' ') << "] " << filled * 10 << '%';
  err_.flush();
  progress_drawn_ = true;
}

void ConsoleUserInterface::EndProgressLine() {
  if (!progress_drawn_) return;
  err_ << '\n';
  progress_drawn_ = false;
}

void ConsoleUserInterface::FinishProgress() {
  if (quiet_) return;
  EndProgressLine();
  WritePendingTrace();
  err_.flush();
}

Language LanguageOfLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first one with a value decides alone: LC_ALL=de with
    // LANG=en_US gives Chinese.
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).rfind("en", 0) == 0 ? Language::kEnglish : Language::kChinese;
  }
  return Language::kChinese;
}

}  // namespace tuvo::cli
