#include "cli/blank_template.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "engine/messages.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "platform/replacement_file.h"

namespace tuvo::cli {
namespace {

// The width of `text` in character cells: a Chinese character takes two.
double DisplayWidth(std::u16string_view text) {
  double width = 0;
  for (const char16_t c : text) width += c < 0x1100 ? 1.0 : 2.0;
  return width;
}

double ColumnWidth(const TemplateLayout& layout, int column) {
  double width = DisplayWidth(layout.header_texts[column]) + 4;
  switch (layout.roles[column]) {
    case ColumnRole::kTaxNumber:
      width = std::max(width, 22.0);  // 18 to 20 characters
      break;
    case ColumnRole::kCode:
    case ColumnRole::kText:
      width = std::max(width, std::min(30.0, layout.limits[column] / 4.0 + 6));
      break;
    default:
      break;
  }
  return std::max(width, 10.0);
}

}  // namespace

std::optional<InvoiceKind> KindNamed(std::string_view name) {
  const TemplateLayout* layout = FindLayoutByName(name);
  if (layout == nullptr) return std::nullopt;
  return layout->kind;
}

std::string_view KindName(InvoiceKind kind) { return LayoutOf(kind).command_name; }

std::string KindNames() {
  std::string names;
  std::string numbers;
  for (const TemplateLayout* layout : Layouts()) {
    const bool last = layout == Layouts().back();
    const std::string_view separator = last ? ", or " : ", ";
    names += std::string(layout->command_name) + std::string(separator);
    numbers += std::to_string(static_cast<int>(layout->kind)) + (last ? "" : ", ");
  }
  return names + numbers;
}

namespace {

namespace fs = std::filesystem;

// A name for libxlsxwriter's file in the folder for temporary files, removed
// with this object.
class ScratchWorkbook {
 public:
  ScratchWorkbook() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    std::random_device random;
    path_ = folder / ("tuvo-template-" + std::to_string(random()) + ".xlsx");
  }
  ~ScratchWorkbook() {
    std::error_code error;
    fs::remove(path_, error);
  }
  ScratchWorkbook(const ScratchWorkbook&) = delete;
  ScratchWorkbook& operator=(const ScratchWorkbook&) = delete;
  // The name as the C library's fopen takes it (the ANSI code page on Windows).
  std::string narrow() const { return path_.string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::optional<std::string> WriteBlankTemplate(InvoiceKind kind, const std::string& path,
                                              const AddRows& add_rows) {
  // The target first: a path that cannot take a file is refused before anything is written.
  platform::ReplacementFile target;
  target.Create(path, {});
  const ScratchWorkbook scratch;
  const TemplateLayout& layout = LayoutOf(kind);
  lxw_workbook* workbook = workbook_new(scratch.narrow().c_str());
  if (workbook == nullptr) return std::string("the workbook could not be created");
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, ToUtf8(layout.title).c_str());
  lxw_format* text_format = workbook_add_format(workbook);
  format_set_num_format(text_format, "@");
  lxw_format* header_format = workbook_add_format(workbook);
  format_set_bold(header_format);
  format_set_num_format(header_format, "@");

  worksheet_write_string(sheet, 0, 0, ToUtf8(layout.title).c_str(), header_format);
  const auto header_row = static_cast<lxw_row_t>(layout.header_row - 1);
  for (int column = 1; column <= layout.columns; ++column) {
    const auto col = static_cast<lxw_col_t>(column - 1);
    const ColumnRole role = layout.roles[column];
    const bool identifier = role == ColumnRole::kTaxNumber || role == ColumnRole::kCode;
    worksheet_set_column(sheet, col, col, ColumnWidth(layout, column),
                         identifier ? text_format : nullptr);
    worksheet_write_string(sheet, header_row, col, ToUtf8(layout.header_texts[column]).c_str(),
                           header_format);
    const std::string note =
        messages::ColumnNote(column == layout.name_column, layout.limits[column], role);
    worksheet_write_comment(sheet, header_row, col, note.c_str());
  }
  worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(layout.header_row), 0);
  if (add_rows) add_rows(workbook, sheet);
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR) return std::string(lxw_strerror(error));
  std::ifstream made(scratch.path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
  if (!made && !made.eof()) return std::string("the workbook written could not be read back");
  target.Write(bytes.data(), bytes.size());
  target.Commit();
  return std::nullopt;
}

}  // namespace tuvo::cli
