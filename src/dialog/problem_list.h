// The problem list, whichever toolkit draws it: one row per finding of a
// workbook's check (problems first, then advice, in sheet order), the
// columns 单元格, 表头, 问题 and 怎么改, the workbook's name and the verdict
// above them; checked again on request, the chosen rows as tab-separated
// text, the whole list saved as a workbook. A view asks only for the rows it
// shows, so that a list of 100,000 findings opens at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog/workbook_check.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::dialog {

class ProblemList {
 public:
  enum Column { kCell, kHeader, kProblem, kFix, kColumns };

  // The list of `check`; `spreadsheet` opens the workbook when it is checked again.
  ProblemList(WorkbookCheck check, SpreadsheetFactory spreadsheet);

  // "重新检查": the same workbook checked again (after the clerk saved it).
  void Recheck();

  const WorkbookCheck& check() const { return check_; }
  // The workbook's file name, without its folder.
  std::string WorkbookName() const;
  std::string Verdict() const;
  int rows() const { return static_cast<int>(check_.findings.size()); }
  bool advice(int row) const { return check_.findings[static_cast<std::size_t>(row)].advice; }
  // The column titles: "单元格", "表头", "问题", "怎么改".
  static std::string ColumnTitle(int column);
  // The text of one cell of the list; one line, no tab.
  std::string Text(int row, int column) const;
  // "复制": the column titles and the rows `rows` (in the order given), a
  // tab between cells, a line feed after each row.
  std::string CopyText(const std::vector<int>& rows) const;
  // "保存为表格…": the whole list as an .xlsx at `path`. Returns the
  // description of a failure, or nothing.
  std::optional<std::string> Save(const std::string& path) const;

 private:
  WorkbookCheck check_;
  SpreadsheetFactory spreadsheet_;
};

}  // namespace tuvo::dialog
