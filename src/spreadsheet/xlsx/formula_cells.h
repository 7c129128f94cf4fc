// Formulas whose result the file never stored, computed when their cell is
// read (spreadsheet/formula/formula.h): the cells they refer to are read from the kept
// rows of their sheet, which for this purpose is counted and kept a second
// time with a cursor of its own, so that the conversion's own reading of
// the sheet does not move. Rows a formula asks for are kept at hand (up to
// kCachedRows), so a running total, a rate at the top of the sheet or a
// neighbour in the same row costs no rewinding. A shared formula's later
// cells read the first cell's formula with their references moved.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "spreadsheet/formula/formula.h"
#include "spreadsheet/xlsx/cell_value.h"
#include "spreadsheet/xlsx/counted_sheet.h"
#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/sheet_stream.h"

namespace tuvo::xlsx {

class FormulaCells : private formula::CellSource {
 public:
  // The source of the sheet named `name` (case aside, as Excel matches
  // names), or nothing when the workbook has no such worksheet.
  using SheetFinder = std::function<std::optional<SheetSource>(std::string_view name)>;

  // `own` is the sheet whose cells are read; `context` says how its values
  // become text.
  FormulaCells(SheetSource own, SheetFinder find, CellValueContext context, ReadPath path);
  ~FormulaCells() override;

  // Appends the text of formula cell `cell` (kNoCachedValue) of `row`, at
  // `column`. Raises kCellValue naming the cell and its formula when the
  // formula cannot be computed here or gives an error value.
  void AppendResultText(const SheetRow& row, const CellRecord& cell, std::int32_t column,
                        std::u16string& out);

  static constexpr std::size_t kCachedRows = 4096;

 private:
  struct Sheet;
  struct SharedFormula;

  formula::Value Cell(std::string_view sheet, std::int32_t row, std::int32_t column) override;
  Sheet& SheetNamed(std::string_view name);
  // The row `row` of `sheet`, or nullptr when it holds no values.
  const SheetRow* Row(Sheet& sheet, std::int32_t row);
  formula::Value Compute(Sheet& sheet, std::string formula_text);
  // The formula of a cell at (row, column) of `sheet` whose raw text is
  // `raw` (sheet_row.h): a shared formula's later cells read their first
  // cell's, moved; "" for one whose first cell was not met.
  std::string FormulaText(Sheet& sheet, std::string_view raw, std::int32_t row,
                          std::int32_t column);
  // Keeps the first cells of shared formulas in the row under the cursor.
  void NoteSharedFormulas(Sheet& sheet);

  SheetSource own_;
  SheetFinder find_;
  CellValueContext context_;
  ReadPath path_;
  std::unique_ptr<Sheet> own_sheet_;
  std::map<std::string, std::unique_ptr<Sheet>, std::less<>> others_;
  Sheet* current_ = nullptr;  // the sheet whose formula is being computed
  int depth_ = 0;             // formulas being computed, one inside another
};

}  // namespace tuvo::xlsx
