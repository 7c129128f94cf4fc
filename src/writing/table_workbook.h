// A list saved as a workbook: one sheet, a bold header row kept in view
// while scrolling, every cell written as text, columns as wide as their
// texts (within a bound), each cell's text wrapped in its column.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::writing {

// The width of `text` in a column's character cells: a Chinese character takes two.
double DisplayWidth(std::u16string_view text);

// The text of a cell of the table's body: `row` from 0, `column` from 0.
using TableCell = std::function<std::string(int row, int column)>;

// Writes the table to `path` (replacing a file there): `headers` in row 1,
// `rows` rows below it with the texts `cell` gives. The rows are written in
// order and not kept, so a long list takes little memory. Returns
// libxlsxwriter's description of a failure, or nothing.
std::optional<std::string> WriteTable(const std::string& path, const std::string& sheet_name,
                                      const std::vector<std::string>& headers, int rows,
                                      const TableCell& cell);

}  // namespace tuvo::writing
