// The one entry point of the conversion engine.
#pragma once

#include <cstdint>
#include <string>

#include "engine/document_totals.h"
#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"
#include "platform/replacement_file.h"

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
// The same, and when it returns a count, `totals` set to what the document
// written adds up to (document_totals.h), summed as it was written; left as
// it was after a failure.
std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet,
                          DocumentTotals& totals);

// Checks the workbook at `excel_path` as ConvertToXml would convert it, and
// writes nothing: every problem that would stop a conversion is shown as a
// warning through `ui`, not only the first, and what a conversion lets
// through but the tax software would likely reject as advice
// (UserInterface::ShowAdvice). Returns the number of documents a conversion
// would write, or -1 when it would fail. Refused as ConvertToXml is while
// another run is in progress.
std::int32_t CheckWorkbook(const std::string& excel_path, UserInterface& ui,
                           const SpreadsheetFactory& spreadsheet);

// What a clerk is told when a file other than a conversion's document cannot
// be written to `path` (a blank template): the same words a conversion uses
// for the same cause, in `language`, speaking of a file, not an XML file.
std::string OutputFileProblem(Language language, const platform::FileError& error,
                              const std::string& path);

// The detail of a workbook that cannot be read, in `language`: the words of
// the conversion's fault for `error` (causes.h), for a command that
// reads a workbook outside a run.
std::string SpreadsheetFailureDetail(Language language, const SpreadsheetError& error,
                                     const std::string& excel_path);

}  // namespace tuvo
