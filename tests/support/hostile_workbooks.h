// Workbooks shaped to make a reader slow or hungry (.xlsx, .xls, .ods and
// XML Spreadsheet 2003): the shapes once seen to cost minutes or gigabytes,
// each bound just inside and just over its limit, in each part where it can
// occur. The budget test converts every one of them under a time and memory
// cap; write_hostile_workbooks writes them out for measuring by hand.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tuvo::testing {

struct HostileWorkbook {
  std::string name;       // also the file's name, with `extension`
  std::string extension;  // ".xlsx", ".xls", ".ods" or ".xml"
  // Text the run's failure description must hold (the limit it names), or
  // empty for a shape the run may take either way.
  std::string must_hold;
  // Text no description of the run may hold (a shape just inside a limit
  // must not be refused by it).
  std::string must_not_hold;
  std::function<std::string()> bytes;  // the file's content
};

std::vector<HostileWorkbook> HostileWorkbooks();

}  // namespace tuvo::testing
