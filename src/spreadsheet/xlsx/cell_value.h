// A stored cell turned into the text Excel hands over for it, or the failure
// its value gives (an error value, a formula without a stored result, a value
// the file garbled). Runs only when the engine reads the cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/formula/formula.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/sheet_row.h"
#include "spreadsheet/xlsx/styles_part.h"

namespace tuvo::xlsx {

struct CellValueContext {
  const SharedStrings* strings = nullptr;
  const CellStyles* styles = nullptr;
  bool date1904 = false;
  std::string_view file_name;
  std::string_view sheet_name;
};

// Appends the text of `cell` (in `row`, at `column`) to `out`.
void AppendCellValueText(const SheetRow& row, const CellRecord& cell, std::int32_t column,
                         const CellValueContext& context, std::u16string& out);

// The stored value of `cell` as a formula reads it: a number (a date as its
// serial), a text, a boolean or an error value. Raises the failure
// AppendCellValueText raises for a value the file garbled. Not for a formula
// without a stored result (kNoCachedValue), which the caller computes.
formula::Value StoredValue(const SheetRow& row, const CellRecord& cell, std::int32_t column,
                           const CellValueContext& context);

// Appends the text of a computed formula result in a cell of format `xf`, as
// AppendCellValueText does for a stored one; an error value raises kCellValue
// naming `formula_text`, as a stored error value does.
void AppendFormulaResultText(const formula::Value& result, std::uint32_t xf,
                             std::string_view formula_text, std::int32_t row, std::int32_t column,
                             const CellValueContext& context, std::u16string& out);

}  // namespace tuvo::xlsx
