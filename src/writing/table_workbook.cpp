/*
 * Writes a list whose texts come from a callback, and measures text for column widths here and in
 * the blank templates. WriteTable first asks for the leading rows to settle the widths, then goes
 * through all rows again to write them. The callback must therefore give the same text each time
 * it is asked for a cell.
 */
#include "writing/table_workbook.h"

#include <algorithm>
#include <cstddef>

#include "engine/utf8.h"
#include "writing/workbook_file.h"
#include "writing/xlsxwriter_calls.h"

namespace tuvo::writing {
namespace {

constexpr double kWidestColumn = 60;  // character cells
// A longer text in row 201 or later does not widen its column; it wraps.
constexpr int kRowsMeasured = 200;    // the widths come from the first rows

double TextWidth(const std::string& utf8) { return DisplayWidth(ToUtf16(utf8)); }

}  // namespace

double DisplayWidth(std::u16string_view text) {
  double width = 0;
  // Counts UTF-16 units: "A1票" gives 1 + 1 + 2 = 4, and a character stored as a surrogate pair
  // gives 4.
  for (const char16_t c : text) width += c < 0x1100 ? 1.0 : 2.0;
  return width;
}

std::optional<std::string> WriteTable(const std::string& path, const std::string& sheet_name,
                                      const std::vector<std::string>& headers, int rows,
                                      const TableCell& cell) {
  const XlsxwriterCalls& lxw = Xlsxwriter();
  return WriteWorkbookFile(
      path, [&](const std::string& library_path) -> std::optional<std::string> {
        lxw_workbook_options options{};
        // In this mode the library holds only the current row and flushes it when a later one
        // begins, so cells must be written row by row, from the top down.
        options.constant_memory = LXW_TRUE;
        lxw_workbook* workbook = lxw.workbook_new_opt(library_path.c_str(), &options);
        if (workbook == nullptr) return std::string("the workbook could not be created");
        lxw_worksheet* sheet = lxw.workbook_add_worksheet(workbook, sheet_name.c_str());
        lxw_format* header_format = lxw.workbook_add_format(workbook);
        lxw.format_set_bold(header_format);
        lxw_format* body_format = lxw.workbook_add_format(workbook);
        lxw.format_set_num_format(body_format, "@");
        lxw.format_set_text_wrap(body_format);
        lxw.format_set_align(body_format, LXW_ALIGN_VERTICAL_TOP);

        std::vector<double> widths(headers.size());
        for (std::size_t c = 0; c < headers.size(); ++c) widths[c] = TextWidth(headers[c]) + 2;
        for (int r = 0; r < std::min(rows, kRowsMeasured); ++r) {
          for (std::size_t c = 0; c < headers.size(); ++c) {
            widths[c] = std::max(widths[c], TextWidth(cell(r, static_cast<int>(c))) + 2);
          }
        }
        for (std::size_t c = 0; c < headers.size(); ++c) {
          const auto col = static_cast<lxw_col_t>(c);
          // A measured width of 75 is cut to 60, and the wrapping in body_format keeps the rest of
          // the text visible.
          lxw.worksheet_set_column(sheet, col, col, std::min(widths[c], kWidestColumn),
                                   body_format);
        }
        lxw.worksheet_freeze_panes(sheet, 1, 0);
        for (std::size_t c = 0; c < headers.size(); ++c) {
          lxw.worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].c_str(),
                                     header_format);
        }
        for (int r = 0; r < rows; ++r) {
          for (std::size_t c = 0; c < headers.size(); ++c) {
            const std::string text = cell(r, static_cast<int>(c));
            // No cell is written for an empty text, but the column's body_format still applies
            // there.
            if (text.empty()) continue;
            // Row 0 holds the headers, so body row r lands in sheet row r + 1.
            lxw.worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1),
                                       static_cast<lxw_col_t>(c), text.c_str(), body_format);
          }
        }
        const lxw_error error = lxw.workbook_close(workbook);
        if (error != LXW_NO_ERROR) return std::string(lxw.lxw_strerror(error));
        return std::nullopt;
      });
}

}  // namespace tuvo::writing
