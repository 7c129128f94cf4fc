// The .xlsx reader words its failures with the helper every reader shares
// (spreadsheet/reading/read_failure.h): the file, then the part or the sheet and cell
// it concerns, then the cause.
#pragma once

#include "spreadsheet/reading/read_failure.h"

namespace tuvo::xlsx {

using reading::CellPrefix;
using reading::Excerpt;
using reading::Fail;
using reading::PartPrefix;
using reading::SheetPartPrefix;
using reading::SheetPrefix;

}  // namespace tuvo::xlsx
