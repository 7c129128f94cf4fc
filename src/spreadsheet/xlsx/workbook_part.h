// The workbook part: the sheets in tab order, which of them is active, and the
// date system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

// A sheet as the workbook part lists it (a <sheet> element).
struct WorkbookSheet {
  std::string name;
  std::string relationship_id;  // r:id, names the sheet's part in the workbook's relationships
};

struct WorkbookPart {
  // Every <sheet> entry in tab order: worksheets, chart, dialog and macro
  // sheets, hidden ones included.
  std::vector<WorkbookSheet> sheets;
  // The first workbookView's activeTab: a zero-based index into `sheets`.
  // 0 when absent, and also when it is not a number or negative (-1 has been
  // seen in files Excel opens); it may still lie beyond the last sheet.
  std::uint64_t active_tab = 0;
  bool date1904 = false;
};

// Reads the workbook part. Raises kNotAWorkbook when the part's root is not a
// SpreadsheetML workbook (for example a word-processing document).
WorkbookPart ReadWorkbookPart(const zip::ZipPackage& package, std::string_view part,
                              const zip::PackageLimits& limits);

// xsd:boolean: "1" or "true".
bool IsXmlTrue(const char* value);

}  // namespace tuvo::xlsx
