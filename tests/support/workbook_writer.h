// A thin owner of a libxlsxwriter workbook for tests: sheets and formats by
// name, UTF-8 text, and a Close that reports failure as an exception. Cells are
// written with libxlsxwriter's own calls on the sheets it hands out.
#pragma once

#include <xlsxwriter.h>

#include <map>
#include <string>

namespace tuvo::testing {

class WorkbookWriter {
 public:
  struct Options {
    bool inline_strings = false;  // constant-memory mode: strings written inline (<is>)
  };
  explicit WorkbookWriter(const std::string& path);
  WorkbookWriter(const std::string& path, const Options& options);
  ~WorkbookWriter();
  WorkbookWriter(const WorkbookWriter&) = delete;
  WorkbookWriter& operator=(const WorkbookWriter&) = delete;

  lxw_workbook* workbook() { return workbook_; }
  lxw_worksheet* AddSheet(const std::string& name);
  lxw_chartsheet* AddChartSheet(const std::string& name);
  // A cell format with the number format `code` (one per code).
  lxw_format* NumberFormat(const std::string& code);
  // A cell format with built-in number format `id` (one per id).
  lxw_format* BuiltinFormat(int id);
  // A cell format that only makes text bold: a style of its own, no number format.
  lxw_format* Bold();
  // Writes the file; throws std::runtime_error when libxlsxwriter fails.
  void Close();

 private:
  std::string path_;
  lxw_workbook* workbook_ = nullptr;
  std::map<std::string, lxw_format*> formats_;
  std::map<int, lxw_format*> builtin_formats_;
  lxw_format* bold_ = nullptr;
};

}  // namespace tuvo::testing
