#include "spreadsheet/xlsx/formula_cells.h"

#include <algorithm>
#include <utility>

#include "engine/utf8.h"
#include "spreadsheet/xlsx/xlsx_errors.h"

namespace tuvo::xlsx {
namespace {

// Formulas computed one inside another (a formula referring to a cell whose
// formula has no result either) before the chain counts as a circle.
constexpr int kMaxDepth = 64;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

struct FormulaCells::SharedFormula {
  std::int32_t row;
  std::int32_t column;
  std::string text;  // as the first cell reads it
};

struct FormulaCells::Sheet {
  SheetSource source;
  CellValueContext context;
  std::optional<CountedSheet> counted;
  SheetRow cursor;
  bool cursor_valid = false;
  bool at_end = false;
  std::int32_t last_row = 0;  // the last row the cursor has read
  std::unordered_map<std::int32_t, std::unique_ptr<SheetRow>> cache;  // null: no such row
  std::map<std::string, SharedFormula, std::less<>> shared;  // by si, as the cursor met them
};

FormulaCells::FormulaCells(SheetSource own, SheetFinder find, CellValueContext context,
                           ReadPath path)
    : own_(std::move(own)), find_(std::move(find)), context_(context), path_(path) {}

FormulaCells::~FormulaCells() = default;

void FormulaCells::AppendResultText(const SheetRow& row, const CellRecord& cell,
                                    std::int32_t column, std::u16string& out) {
  if (row.Raw(cell).empty()) {
    // An array formula: as a formula without a stored result always was.
    AppendCellValueText(row, cell, column, context_, out);
    return;
  }
  if (own_sheet_ == nullptr) {
    own_sheet_ = std::make_unique<Sheet>();
    own_sheet_->source = own_;
    own_sheet_->context = context_;
  }
  formula::Value result;
  std::string text;
  try {
    current_ = own_sheet_.get();
    depth_ = 0;
    text = FormulaText(*own_sheet_, row.Raw(cell), row.number(), column);
    if (text.empty()) {
      AppendCellValueText(row, cell, column, context_, out);  // a shared formula not found
      return;
    }
    result = Compute(*own_sheet_, text);
  } catch (const formula::Unsupported& unsupported) {
    // found() is the formula, "=...", where an error value's is "#...".
    throw SpreadsheetError(
        SpreadsheetFailure::kCellValue,
        CellPrefix(context_.file_name, context_.sheet_name, row.number(), column) +
            "the cell holds a formula whose result was never stored in the file, =" +
            Excerpt(text) + ", which this program cannot compute (" + unsupported.what() +
            "); open and save the workbook in a spreadsheet program to calculate it",
        FileFinding::kNone, "=" + Excerpt(text));
  }
  AppendFormulaResultText(result, cell.xf, text, row.number(), column, context_, out);
}

formula::Value FormulaCells::Compute(Sheet& sheet, std::string formula_text) {
  if (++depth_ > kMaxDepth) {
    throw formula::Unsupported("formulas without results refer to each other in a circle");
  }
  Sheet* const outer = current_;
  current_ = &sheet;
  formula::Value value = formula::Evaluate(formula_text, *this);
  current_ = outer;
  --depth_;
  return value;
}

FormulaCells::Sheet& FormulaCells::SheetNamed(std::string_view name) {
  if (name.empty()) return *current_;
  const std::string key = Upper(name);
  if (key == Upper(own_.sheet_name)) {
    if (own_sheet_ == nullptr) {
      own_sheet_ = std::make_unique<Sheet>();
      own_sheet_->source = own_;
      own_sheet_->context = context_;
    }
    return *own_sheet_;
  }
  auto found = others_.find(key);
  if (found == others_.end()) {
    std::optional<SheetSource> source = find_(name);
    if (!source) {
      throw formula::Unsupported("the formula refers to a sheet \"" +
                                 std::string(name.substr(0, 40)) +
                                 "\" that is not a worksheet of the workbook");
    }
    auto sheet = std::make_unique<Sheet>();
    sheet->source = std::move(*source);
    sheet->context = context_;
    sheet->context.sheet_name = sheet->source.sheet_name;
    found = others_.emplace(key, std::move(sheet)).first;
  }
  return *found->second;
}

std::string FormulaCells::FormulaText(Sheet& sheet, std::string_view raw, std::int32_t row,
                                      std::int32_t column) {
  if (raw.empty() || raw.front() != kSharedFormulaMark) return std::string(raw);
  const std::size_t mark = raw.find(kSharedFormulaMark, 1);
  if (mark == std::string_view::npos) return {};
  const std::string si(raw.substr(1, mark - 1));
  if (mark + 1 < raw.size()) return std::string(raw.substr(mark + 1));  // the first cell's own
  // A later cell: its first cell's formula, moved by as far as it lies from
  // it. The first cell lies above or left of it, so the cursor passes it on
  // the way to this row.
  Row(sheet, row);
  const auto first = sheet.shared.find(si);
  if (first == sheet.shared.end()) return {};
  return formula::ShiftReferences(first->second.text, row - first->second.row,
                                  column - first->second.column);
}

void FormulaCells::NoteSharedFormulas(Sheet& sheet) {
  const SheetRow& row = sheet.cursor;
  for (const std::int32_t column : row.filled()) {
    const CellRecord* cell = row.Find(column);
    if (cell == nullptr || cell->kind != CellKind::kNoCachedValue) continue;
    const std::string_view raw = row.Raw(*cell);
    if (raw.empty() || raw.front() != kSharedFormulaMark) continue;
    const std::size_t mark = raw.find(kSharedFormulaMark, 1);
    if (mark == std::string_view::npos || mark + 1 >= raw.size()) continue;
    sheet.shared.emplace(std::string(raw.substr(1, mark - 1)),
                         SharedFormula{row.number(), column, std::string(raw.substr(mark + 1))});
  }
}

const SheetRow* FormulaCells::Row(Sheet& sheet, std::int32_t row) {
  if (const auto cached = sheet.cache.find(row); cached != sheet.cache.end()) {
    return cached->second.get();
  }
  if (!sheet.counted) sheet.counted = CountAndKeepRows(sheet.source, path_);
  RowLog& rows = *sheet.counted->rows;
  // The rows come in ascending order: one behind the cursor is found again
  // from the top, one past the last is not there.
  const bool behind =
      sheet.cursor_valid ? sheet.cursor.number() > row : sheet.at_end && row <= sheet.last_row;
  if (behind) {
    rows.Rewind();
    sheet.cursor_valid = false;
    sheet.at_end = false;
  }
  while (!sheet.at_end && (!sheet.cursor_valid || sheet.cursor.number() < row)) {
    sheet.cursor_valid = rows.Next(sheet.cursor);
    if (sheet.cursor_valid) {
      sheet.last_row = std::max(sheet.last_row, sheet.cursor.number());
      NoteSharedFormulas(sheet);
    }
    if (!sheet.cursor_valid) sheet.at_end = true;
  }
  if (sheet.cache.size() >= kCachedRows) sheet.cache.clear();
  std::unique_ptr<SheetRow> kept;
  if (sheet.cursor_valid && sheet.cursor.number() == row) {
    kept = std::make_unique<SheetRow>(sheet.cursor);
  }
  return sheet.cache.emplace(row, std::move(kept)).first->second.get();
}

formula::Value FormulaCells::Cell(std::string_view sheet_name, std::int32_t row,
                                  std::int32_t column) {
  Sheet& sheet = SheetNamed(sheet_name);
  const SheetRow* kept = Row(sheet, row);
  if (kept == nullptr) return {};
  const CellRecord* cell = kept->Find(column);
  if (cell == nullptr) return {};
  if (cell->kind == CellKind::kNoCachedValue) {
    std::string text = FormulaText(sheet, kept->Raw(*cell), row, column);
    if (text.empty()) {
      throw formula::Unsupported("it refers to a cell whose array or shared formula has no result");
    }
    return Compute(sheet, std::move(text));  // `kept` may be gone after this
  }
  return StoredValue(*kept, *cell, column, sheet.context);
}

}  // namespace tuvo::xlsx
