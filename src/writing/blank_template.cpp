/*
 * Turns one entry of the layout table into an empty workbook, and translates between invoice kinds
 * and the names a command line uses. WriteBlankTemplate gives WriteWorkbookFile a callback that
 * builds the workbook at the scratch path it is handed. Inside the callback, ColumnWidth and
 * ColumnNote derive each column's width and header comment from its role and byte limit. The
 * layout counts rows and columns from 1 and libxlsxwriter counts from 0, so indices are shifted
 * just before each library call.
 */
#include "writing/blank_template.h"

#include <algorithm>
#include <string>

#include "engine/utf8.h"
#include "writing/table_workbook.h"
#include "writing/workbook_file.h"
#include "writing/xlsxwriter_calls.h"

namespace tuvo::writing {
namespace {

// The comment on a header cell: whether the column must be filled, its byte
// limit, and how to type its values. Chinese only: it is part of the workbook.
std::string ColumnNote(bool required, int limit, ColumnRole role) {
  std::string note = required ? "必填：每张发票的第一行都要填写。" : "选填。";
  // A column whose limit is 0 or less gets no sentence about length.
  if (limit > 0) {
    note += "最多" + std::to_string(limit) + "个字节（一个汉字占两个字节）。";
  }
  switch (role) {
    case ColumnRole::kTaxNumber:
      note += "按文本填写纳税人识别号（统一社会信用代码为18位），不要输入成数字。";
      break;
    case ColumnRole::kCode:
      note += "按文本填写，开头的0会保留。";
      break;
    case ColumnRole::kUnitPrice:
    case ColumnRole::kQuantity:
    case ColumnRole::kMoney:
      note += "只填数字，不带单位、货币符号或千位分隔符。";
      break;
    case ColumnRole::kAmount:
      note += "只填数字，应等于单价×数量（误差不超过0.01）。";
      break;
    case ColumnRole::kRate:
      note += "填写0到1之间的小数，例如13%写作0.13。";
      break;
    case ColumnRole::kText:
      break;
  }
  return note;
}

// Starts from the header's display width plus 4 and only ever widens it. For codes and texts a
// limit of 40 bytes asks for 40 / 4.0 + 6 = 16 cells, and from 96 bytes on the result stays at 30.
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
    // The last name is followed by ", or " because the numbers are appended right behind it: "vat,
    // freight, vehicle, or " and then "1, 2, 3".
    const std::string_view separator = last ? ", or " : ", ";
    names += std::string(layout->command_name) + std::string(separator);
    numbers += std::to_string(static_cast<int>(layout->kind)) + (last ? "" : ", ");
  }
  return names + numbers;
}

std::optional<std::string> WriteBlankTemplate(InvoiceKind kind, const std::string& path,
                                              const AddRows& add_rows) {
  // Fetched before WriteWorkbookFile runs, so a library that cannot be loaded raises before the
  // target is touched.
  const XlsxwriterCalls& lxw = Xlsxwriter();
  return WriteWorkbookFile(
      path, [&](const std::string& library_path) -> std::optional<std::string> {
        const TemplateLayout& layout = LayoutOf(kind);
        lxw_workbook* workbook = lxw.workbook_new(library_path.c_str());
        if (workbook == nullptr) return std::string("the workbook could not be created");
        lxw_worksheet* sheet = lxw.workbook_add_worksheet(workbook, ToUtf8(layout.title).c_str());
        lxw_format* text_format = lxw.workbook_add_format(workbook);
        lxw.format_set_num_format(text_format, "@");
        lxw_format* header_format = lxw.workbook_add_format(workbook);
        lxw.format_set_bold(header_format);
        lxw.format_set_num_format(header_format, "@");

        lxw.worksheet_write_string(sheet, 0, 0, ToUtf8(layout.title).c_str(), header_format);
        const auto header_row = static_cast<lxw_row_t>(layout.header_row - 1);
        for (int column = 1; column <= layout.columns; ++column) {
          const auto col = static_cast<lxw_col_t>(column - 1);
          const ColumnRole role = layout.roles[column];
          // Numeric and plain text columns keep the default format, so amounts typed there stay
          // numbers.
          const bool identifier = role == ColumnRole::kTaxNumber || role == ColumnRole::kCode;
          lxw.worksheet_set_column(sheet, col, col, ColumnWidth(layout, column),
                                   identifier ? text_format : nullptr);
          lxw.worksheet_write_string(sheet, header_row, col,
                                     ToUtf8(layout.header_texts[column]).c_str(), header_format);
          const std::string note =
              ColumnNote(column == layout.name_column, layout.limits[column], role);
          lxw.worksheet_write_comment(sheet, header_row, col, note.c_str());
        }
        // Takes the number of rows to freeze, so header_row goes in unshifted: a header in row 3
        // freezes library rows 0 to 2.
        lxw.worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(layout.header_row), 0);
        if (add_rows) add_rows(workbook, sheet);
        // Closing is what writes the file, and it frees the workbook with its sheets and formats;
        // rows must be added before it and no pointer used after it.
        const lxw_error error = lxw.workbook_close(workbook);
        if (error != LXW_NO_ERROR) return std::string(lxw.lxw_strerror(error));
        return std::nullopt;
      });
}

}  // namespace tuvo::writing
