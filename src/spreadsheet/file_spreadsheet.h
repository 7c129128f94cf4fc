// The spreadsheet application that reads workbook files itself, in place of
// a spreadsheet program: it recognises a file's format by its content (never
// by its extension) and hands it to the reader of that format.
#pragma once

#include <memory>

#include "engine/spreadsheet_port.h"

namespace tuvo {

std::unique_ptr<SpreadsheetApplication> CreateFileSpreadsheet();

// The factory the conversion run takes: CreateFileSpreadsheet.
SpreadsheetFactory FileSpreadsheetFactory();

}  // namespace tuvo
