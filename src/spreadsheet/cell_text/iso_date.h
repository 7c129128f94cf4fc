// ISO 8601 dates, which some writers (not Excel) store instead of a serial
// number: .xlsx cells of type t="d", OpenDocument date values, XML Spreadsheet
// 2003 DateTime cells. Excel turns them into the serial of the workbook's date
// system on loading, after which the cell's number format decides, as for any
// number.
#pragma once

#include <optional>
#include <string_view>

namespace tuvo::cell_text {

// "2015-01-01", "2015-01-01T12:00:00", "2015-01-01T12:00:00.5Z", "12:00:00"
// (a time alone), with an optional zone suffix that is ignored. Returns the
// serial in the 1900 system (keeping Excel's 1900-02-29) or the 1904 system;
// nullopt when the text is not such a date.
std::optional<double> IsoDateToSerial(std::string_view text, bool date1904);

}  // namespace tuvo::cell_text
