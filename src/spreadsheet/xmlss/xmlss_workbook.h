// The reader of Excel's XML Spreadsheet 2003: one XML file (often named .xml
// or .xls) whose root is Workbook in the namespace
// urn:schemas-microsoft-com:office:spreadsheet, with Worksheet, Table, Row,
// Cell and Data elements, ss:Index gaps, ss:MergeAcross, named styles with
// their NumberFormat, and ActiveSheet and Date1904 under ExcelWorkbook.
//
// The file is read once with expat (twice only when it names its active
// sheet or adds styles after that sheet): the styles, each format classified
// once, the sheets' names, the active sheet and that sheet's cells, kept as
// their texts (text_grid.h). A document type declaration is refused. Rows
// and columns stay within Excel's grid (an ss:Index, ss:Span or
// ss:MergeAcross past it is a damaged file); a Table, Row, Cell or Data
// anywhere but in its place (a Worksheet inside a worksheet, a Row outside a
// Table) is refused naming its line, since its cells would be lost; a
// Comment's text is no cell's. The file, its styles, its sheets and a cell's
// text have bounds of their own (kTooLarge).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/spreadsheet_port.h"

namespace tuvo::xmlss {

// True when `head`, the first bytes of a file, is XML that names the
// spreadsheet namespace (an XML Spreadsheet 2003 document).
bool LooksLikeXmlSpreadsheet(std::string_view head);

// Opens the workbook at `path`. Raises SpreadsheetError: kCannotOpen when it
// cannot be read, kCorrupt for XML that is not well formed or a structure that
// is broken. A cell holding an error value raises kCellValue when it is read.
std::unique_ptr<Workbook> OpenXmlSpreadsheet(const std::string& path);

}  // namespace tuvo::xmlss
