// Reading workbooks through the spreadsheet port in tests: open, take the
// active sheet, read cells as UTF-8, and catch the failure a step raises.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::testing {

std::string ToUtf8(std::u16string_view text);

// An application, its workbook and the workbook's active sheet.
struct OpenSheet {
  std::unique_ptr<SpreadsheetApplication> app;
  std::unique_ptr<Workbook> book;
  std::unique_ptr<Worksheet> sheet;

  std::string Cell(std::int32_t row, std::int32_t column);
  std::int32_t Rows() { return sheet->UsedRangeRowCount(); }
};

// Opens `path` with the application `factory` makes and takes the active sheet.
OpenSheet OpenActiveSheet(const SpreadsheetFactory& factory, const std::string& path);

// What a run reads of the active sheet of the workbook at `path` (opened by
// content, as a run opens it): "sheet NAME", "rows N" (left out when
// `max_rows` is given) and, for the first `columns` columns of the first
// `max_rows` rows, "D12 text" or "D12 failure CODE" for each cell.
std::vector<std::string> SheetCells(const std::string& path, int columns,
                                    std::optional<std::int32_t> max_rows = std::nullopt);

// Runs `step` and returns the SpreadsheetError it raised, or nullopt.
std::optional<SpreadsheetError> FailureOf(const std::function<void()>& step);

}  // namespace tuvo::testing
