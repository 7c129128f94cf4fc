// The reader of OpenDocument spreadsheets (.ods): a zip package whose
// content.xml holds the tables. The active table is the one settings.xml
// names (ActiveTable), else the first. Cells take the text Excel hands over
// after opening the file: float, percentage and currency values as numbers
// under their data style (a date style makes a date, a currency value a
// currency amount), dates as date serials with a date format (table:null-date
// 1904-01-01 selects the 1904 system), times and durations as numbers,
// booleans as -1 and 0, strings from office:string-value or from their
// paragraphs (text:s, text:tab, text:line-break, spans; paragraphs joined by
// a line feed; annotations left out); covered cells are empty; an error
// result (calcext:value-type "error") fails when the cell is read.
//
// Repeated rows and cells are expanded only where they hold a value. The
// used range (reading/used_range.h) takes the cells holding a value and the empty
// cells with a cell style of their own: one other than "Default" and the
// column's default cell style. A run of empty rows without such cells (as
// LibreOffice closes a table with) costs nothing and does not count; one
// with them costs only its bounds, and is counted within the cap on
// repeated cells.
#pragma once

#include <memory>
#include <string>

#include "engine/spreadsheet_port.h"

namespace tuvo::zip {
class ZipPackage;
}

namespace tuvo::ods {

// True when the package is an OpenDocument spreadsheet: its mimetype says
// so, or it has content.xml and META-INF/manifest.xml naming that type.
bool IsOpenDocumentSpreadsheet(const zip::ZipPackage& package);

// Reads the workbook from `package`. Raises SpreadsheetError: kEncrypted for
// an encrypted package, kCorrupt for XML that is not well formed, kTooLarge
// past the limits.
std::unique_ptr<Workbook> OpenOdsWorkbook(std::shared_ptr<zip::ZipPackage> package);

}  // namespace tuvo::ods
