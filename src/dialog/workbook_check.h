// The check of one workbook as the window shows it: the same check the
// command line runs (CheckWorkbook), its findings collected from the
// user-interface port, problems first and then advice, each in sheet order
// (row by row, left to right; a finding about no one cell first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::dialog {

struct Finding {
  bool advice = false;      // false: a problem, which stops a conversion
  std::string cell;         // "D12", or empty
  std::string header;       // the header text of the cell's column, or empty
  std::string text;         // the warning or advice, as the engine words it
  std::string code;         // its stable code ("field-too-long")
  std::string detail;       // what was found and what to do
  std::string remedy = {};  // what to do, one sentence (the detail says it too)
};

struct WorkbookCheck {
  std::string workbook;
  // The documents a conversion would write, or -1 when it would fail.
  std::int32_t documents = -1;
  std::vector<Finding> findings;
  int problems = 0;
  int advice = 0;
};

// Checks the workbook at `path`, writing nothing.
WorkbookCheck CheckFindings(const std::string& path, const SpreadsheetFactory& spreadsheet);

// The one line of the verdict: "不能转换：5个问题，3条建议", "可以转换（3条建议）".
std::string Verdict(const WorkbookCheck& check);

}  // namespace tuvo::dialog
