// The user-interface port: what the conversion run shows and reports.
// The dialog and the command line implement it; tests record through it.
#pragma once

#include <string>

namespace tuvo {

// The language of the texts that explain a warning. The warnings themselves
// are the system's own texts and are always shown as written.
enum class Language { kChinese, kEnglish };

// One warning of a run, and one finding of a check (a problem through
// ShowWarning, a piece of advice through ShowAdvice).
struct Warning {
  // The warning, byte for byte as its cause has it (causes.inc): shown first.
  std::string text;
  // A stable name of the cause, for scripts ("field-too-long", "output-disk-full").
  std::string code;
  // One or two sentences below the warning, in the interface's language:
  // which file, sheet and cell, what was found, what was expected, what to do.
  std::string detail;
  // The cell the warning is about ("D12"); empty when it is about no one cell.
  std::string cell = {};
  // The header text of that cell's column in the template ("购方税号"); empty
  // when the warning is about no column of the template.
  std::string header = {};
  // What is wrong, in a few words of the interface's language, alike for every
  // finding of one cause ("税号校验位不对"): what a list of findings groups by.
  // Empty for the faults of a run.
  std::string what = {};
  // What to do, one sentence in the interface's language; `detail` says it too.
  std::string remedy = {};
  // A conversion's warning about the workbook's content: how many further
  // problems a check of the workbook finds (the end of `detail` says so).
  int more_problems = 0;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A warning box: caption "警告!" (messages::kWarningCaption), an OK button
  // only, the text first and the detail below it. All texts are UTF-8. The
  // call returns when the user has dismissed the warning.
  virtual void ShowWarning(const Warning& warning) = 0;
  // A piece of advice of a check (conversion_run.h): something a conversion
  // lets through but the tax software or the tax office would likely reject.
  // Only a check gives advice; a user interface that runs no check ignores it.
  virtual void ShowAdvice(const Warning& advice) { (void)advice; }
  // Whether a conversion that stops on a problem in the workbook checks the
  // rest of it and adds to the warning's detail how many more problems it
  // holds (a second reading of the workbook). A user interface that checks
  // the workbook itself and shows every finding (the window) says no.
  virtual bool CountOtherProblems() const { return true; }
  // The language the details are to be written in.
  virtual Language language() const { return Language::kChinese; }
  // One entry of the diagnostic trace (UTF-8, English), for example the
  // technical description of a fault. Given before the warning it explains.
  virtual void Trace(const std::string& text) = 0;
  // The progress bar, range 0 to 10.
  virtual void SetProgressStep(int step) = 0;
  virtual void StepProgress() = 0;
  virtual void SetProgressPosition(int position) = 0;
};

}  // namespace tuvo
