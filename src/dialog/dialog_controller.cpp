#include "dialog/dialog_controller.h"

#include <cstdint>
#include <exception>
#include <utility>

#include "dialog/run_interface.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "engine/output_path.h"

namespace tuvo::dialog {

DialogController::DialogController(DialogView& view, SpreadsheetFactory spreadsheet)
    : view_(view), spreadsheet_(std::move(spreadsheet)) {}

void DialogController::OnChooseExcel() {
  if (const std::optional<std::string> path = view_.ChooseFile()) ChooseWorkbook(*path);
}

void DialogController::ChooseWorkbook(const std::string& path) {
  excel_path_ = path;
  view_.ShowWorkbookPath(excel_path_);
  if (std::optional<std::string> xml = DeriveOutputPath(path)) {
    xml_path_ = std::move(*xml);
    view_.ShowOutputPath(xml_path_);
  }
}

void DialogController::OnChooseXml() {
  if (std::optional<std::string> path = view_.ChooseFile()) {
    xml_path_ = std::move(*path);
    view_.ShowOutputPath(xml_path_);
  }
}

void DialogController::OnConvert() {
  if (converting_) return;
  converting_ = true;
  if (!excel_path_.empty() && !xml_path_.empty()) {
    // The run works on copies: a chooser used meanwhile (while a warning box
    // is open) changes the paths of later runs only. The summary shows the
    // output path as chosen.
    const std::string excel = excel_path_;
    const std::string dst_conv = xml_path_;
    RunInterface ui(view_);
    std::int32_t result = -1;
    try {
      result = ConvertToXml(excel, dst_conv, ui, spreadsheet_);
    } catch (const std::exception& error) {
      // Anything the engine lets through ends the run like a fault.
      ui.Trace(error.what());
      ui.ShowWarning({std::string(messages::kFault), "internal-error",
                      messages::Detail(ui.language(), "internal-error", {})});
      result = -1;
    }
    if (result >= 0) view_.ShowSummary(messages::Summary(result, dst_conv));
  }
  view_.SetProgressPosition(0);
  converting_ = false;
}

}  // namespace tuvo::dialog
