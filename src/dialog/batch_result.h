// The result of many workbooks converted from the window at once, whichever
// toolkit draws it: one row per workbook with its result (the number of
// documents and the output, or the headline of its warning), the total
// above, and for a failed workbook the way to its problem list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/problem_list.h"
#include "engine/spreadsheet_port.h"

namespace tuvo::dialog {

struct BatchEntry {
  std::string workbook;
  std::string output;
  std::int32_t documents = -1;  // -1: failed
  std::string warning = {};     // the first line of its (first) warning when failed
  std::string detail = {};      // and its detail
};

class BatchResult {
 public:
  enum Column { kWorkbook, kResult, kColumns };

  BatchResult(std::vector<BatchEntry> entries, SpreadsheetFactory spreadsheet);

  // "共3个表格：2个转换成功，1个失败；共计转换7张单据".
  std::string Total() const;
  int rows() const { return static_cast<int>(entries_.size()); }
  const BatchEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
  bool failed(int row) const { return entry(row).documents < 0; }
  // "工作簿", "结果".
  static std::string ColumnTitle(int column);
  // One line each: the workbook's file name; its result (the output's file
  // name, beside it, or the warning). The full paths are in entry(row).
  std::string Text(int row, int column) const;
  // The problem list of the workbook of `row`, from its check made now.
  ProblemList ListOf(int row) const;

 private:
  std::vector<BatchEntry> entries_;
  SpreadsheetFactory spreadsheet_;
};

}  // namespace tuvo::dialog
