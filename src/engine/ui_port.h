// The user-interface port: what the conversion run shows and reports.
// The dialog and the command line implement it; tests record through it.
#pragma once

#include <string>

namespace tuvo {

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A warning box: caption "警告!" (messages::kWarningCaption), an OK button only.
  // `text` is UTF-8. The call returns when the user has dismissed the warning.
  virtual void ShowWarning(const std::string& text) = 0;
  // One entry of the diagnostic trace (UTF-8), for example the description of a fault.
  virtual void Trace(const std::string& text) = 0;
  // The progress bar, range 0 to 10.
  virtual void SetProgressStep(int step) = 0;
  virtual void StepProgress() = 0;
  virtual void SetProgressPosition(int position) = 0;
};

}  // namespace tuvo
