// What the main dialog does, whichever toolkit draws it: the two choosers and
// the output path derived from the workbook, the conversion with its progress,
// warnings and summary, and the refusal of a second run while one is going on.
// The Qt window (Linux) and the Win32 dialog (Windows) are thin views of it.
#pragma once

#include <optional>
#include <string>

#include "engine/spreadsheet_port.h"

namespace tuvo::dialog {

// The window as the controller sees it. Paths are the file system's bytes
// (UTF-8 on Windows and in UTF-8 locales).
class DialogView {
 public:
  virtual ~DialogView() = default;
  // The system's file-open dialog, as both choosers show it: the chosen full
  // path (a name that does not exist yet is accepted), or nothing when the
  // user cancelled.
  virtual std::optional<std::string> ChooseFile() = 0;
  // The two edit boxes, which show the paths after each choice.
  virtual void ShowWorkbookPath(const std::string& path) = 0;
  virtual void ShowOutputPath(const std::string& path) = 0;
  // The progress bar, range 0 to 10.
  virtual void SetProgressPosition(int position) = 0;
  // A warning of the run: caption "警告!", the warning icon, an OK button
  // only, no owner window. `detail` (what went wrong and what to do, possibly empty)
  // stands below the text; `trace` (the technical description, possibly
  // empty) is for support. Returns when the user has closed it.
  virtual void ShowWarning(const std::string& text, const std::string& detail,
                           const std::string& trace) = 0;
  // The summary of a successful run: caption "提醒", owned by the window.
  virtual void ShowSummary(const std::string& text) = 0;
  // One entry of the diagnostic trace.
  virtual void Trace(const std::string& text) = 0;
};

class DialogController {
 public:
  // `spreadsheet` opens the workbooks of the conversions.
  DialogController(DialogView& view, SpreadsheetFactory spreadsheet);

  // The workbook chooser: the chosen path becomes the workbook path, and the
  // output path is derived from it where it has a "." after its start.
  void OnChooseExcel();
  // The output chooser.
  void OnChooseXml();
  // A workbook chosen another way (dropped on the window): as OnChooseExcel.
  void ChooseWorkbook(const std::string& path);
  // The OK command: converts when both paths are set (silently nothing
  // otherwise), shows the summary of a successful run, then puts the progress
  // bar back to 0. Refused while a run is going on (a warning box of that run
  // is open and the window still takes commands).
  void OnConvert();

  const std::string& excel_path() const { return excel_path_; }
  const std::string& xml_path() const { return xml_path_; }
  bool converting() const { return converting_; }

 private:
  DialogView& view_;
  SpreadsheetFactory spreadsheet_;
  // Written only by the choosers, read by OnConvert; in memory only.
  std::string excel_path_;
  std::string xml_path_;
  bool converting_ = false;
};

}  // namespace tuvo::dialog
