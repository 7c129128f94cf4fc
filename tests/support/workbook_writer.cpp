/*
 * Creates a real xlsx file through libxlsxwriter and turns its null results and error codes into
 * exceptions. The workbook owns the sheets and formats handed out here, so use them only before
 * Close, which writes the file and frees them all.
 */
#include "support/workbook_writer.h"

#include <stdexcept>

namespace tuvo::testing {

WorkbookWriter::WorkbookWriter(const std::string& path) : WorkbookWriter(path, Options{}) {}

WorkbookWriter::WorkbookWriter(const std::string& path, const Options& options) : path_(path) {
  lxw_workbook_options lxw_options{};
  // In constant-memory mode libxlsxwriter flushes a row once a later one is begun, so cells must
  // then be written in row order.
  lxw_options.constant_memory = options.inline_strings ? LXW_TRUE : LXW_FALSE;
  workbook_ = workbook_new_opt(path.c_str(), &lxw_options);
  if (workbook_ == nullptr) throw std::runtime_error("libxlsxwriter cannot create " + path);
}

WorkbookWriter::~WorkbookWriter() {
  // Runs when Close was not called: closing is also what frees the workbook. The error is dropped
  // here, so call Close to learn of a failed write.
  if (workbook_ != nullptr) workbook_close(workbook_);
}

lxw_worksheet* WorkbookWriter::AddSheet(const std::string& name) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name.c_str());
  if (sheet == nullptr) throw std::runtime_error("libxlsxwriter cannot add sheet " + name);
  return sheet;
}

lxw_chartsheet* WorkbookWriter::AddChartSheet(const std::string& name) {
  lxw_chartsheet* sheet = workbook_add_chartsheet(workbook_, name.c_str());
  if (sheet == nullptr) throw std::runtime_error("libxlsxwriter cannot add chart sheet " + name);
  return sheet;
}

lxw_format* WorkbookWriter::NumberFormat(const std::string& code) {
  // Asking again for the same code returns the same format instead of adding another to the
  // workbook.
  auto it = formats_.find(code);
  if (it != formats_.end()) return it->second;
  lxw_format* format = workbook_add_format(workbook_);
  format_set_num_format(format, code.c_str());
  formats_.emplace(code, format);
  return format;
}

lxw_format* WorkbookWriter::BuiltinFormat(int id) {
  auto it = builtin_formats_.find(id);
  if (it != builtin_formats_.end()) return it->second;
  lxw_format* format = workbook_add_format(workbook_);
  format_set_num_format_index(format, static_cast<uint8_t>(id));
  builtin_formats_.emplace(id, format);
  return format;
}

lxw_format* WorkbookWriter::Bold() {
  if (bold_ == nullptr) {
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
  }
  return bold_;
}

void WorkbookWriter::Close() {
  lxw_workbook* workbook = workbook_;
  // Cleared before closing, since workbook_close frees the workbook even when it fails; otherwise
  // the destructor would close it a second time after the throw.
  workbook_ = nullptr;
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error("libxlsxwriter cannot write " + path_ + ": " + lxw_strerror(error));
  }
}

}  // namespace tuvo::testing
