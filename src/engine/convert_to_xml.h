// The one entry point of the conversion engine.
#pragma once

#include <cstdint>
#include <string>

#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"

namespace tuvo {

// Converts the active sheet of the workbook at `excel_path` into the XML
// document of its template kind at `xml_path`. Returns the number of documents
// written, or -1 after any failure; every failure has already been shown
// through `ui` (a sheet with too few rows excepted, which is not reported).
// `spreadsheet` creates the spreadsheet application for the run.
// A call made while another run is in progress is refused: it returns -1 and
// shows and touches nothing.
std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet);

}  // namespace tuvo
