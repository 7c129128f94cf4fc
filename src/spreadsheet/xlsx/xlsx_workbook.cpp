/*
 * Opens a workbook package and hands out its active sheet. ReadWorkbook goes from the package
 * relationships to the workbook part, then to that part's own relationships, styles and shared
 * strings, and gathers the results in one WorkbookState, which the workbook and its sheets share.
 * A sheet counts and keeps its rows on the first read; cell reads then go through cursors over the
 * kept rows. Close drops the package and strings from the shared state, while a sheet holds
 * references of its own to both, taken when it is constructed.
 */
#include "spreadsheet/xlsx/xlsx_workbook.h"

#include <optional>
#include <utility>

#include "spreadsheet/xlsx/cell_reference.h"
#include "spreadsheet/xlsx/cell_value.h"
#include "spreadsheet/xlsx/counted_sheet.h"
#include "spreadsheet/xlsx/formula_cells.h"
#include "spreadsheet/xlsx/kept_rows_cursor.h"
#include "spreadsheet/xlsx/relationships.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/sheet_count_ahead.h"
#include "spreadsheet/xlsx/sheet_stream.h"
#include "spreadsheet/xlsx/styles_part.h"
#include "spreadsheet/xlsx/workbook_part.h"
#include "spreadsheet/xlsx/xlsx_errors.h"
#include "threads/thread_policy.h"

namespace tuvo::xlsx {
namespace {

// Everything read when the workbook opens, shared with the sheets taken from it.
struct WorkbookState {
  // Null after Close, so looking up a sheet's source through the state requires an open workbook.
  std::shared_ptr<zip::ZipPackage> package;
  std::string file_name;
  zip::PackageLimits limits;
  ReadPath path = ReadPath::kFast;
  std::string workbook_part;
  WorkbookPart workbook;
  // The relationships of the workbook part, not those of the package; sheet ids are looked up
  // here.
  std::vector<Relationship> relationships;
  // Sheet sources and cell contexts point at this member instead of copying it, so the state must
  // outlive them. It keeps its default when the workbook names no styles part.
  CellStyles styles;
  // Shared with the sheets, whose threads may still read it after Close.
  std::shared_ptr<const SharedStrings> strings = std::make_shared<SharedStrings>();
  // The active sheet counted while the shared strings were read; last, so
  // that it stops before the styles it reads go.
  std::unique_ptr<SheetCountAhead> count_ahead;
};

const char* SheetKindName(RelationshipKind kind) {
  switch (kind) {
    case RelationshipKind::kChartsheet:
      return "a chart sheet";
    case RelationshipKind::kDialogsheet:
      return "a dialog sheet";
    case RelationshipKind::kMacrosheet:
      return "a macro sheet";
    default:
      return "not a worksheet";
  }
}

// Says what a zip without package relationships is, if it is something known.
[[noreturn]] void FailNoPackageRelationships(const zip::ZipPackage& package,
                                             const zip::PackageLimits& limits) {
  // An OpenDocument package states its type in a part named mimetype, which allows a more precise
  // message than "not a workbook".
  if (package.Find("mimetype")) {
    std::string mimetype;
    // A mimetype that cannot be read leaves the string empty or unmatched, and the checks below
    // still decide which failure is raised. The read error itself would tell the user less.
    try {
      mimetype = package.ReadPart("mimetype", limits.For(4096));
    } catch (const SpreadsheetError&) {
    }
    // A prefix test, so a longer type such as the one for spreadsheet templates, which adds
    // "-template", matches too.
    if (mimetype.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) == 0) {
      Fail(SpreadsheetFailure::kUnsupported,
           package.file_name() +
               ": an OpenDocument spreadsheet (.ods), which this reader does not read");
    }
  }
  // Catches the other OpenDocument kinds, such as text documents, and spreadsheets whose mimetype
  // part is absent or unreadable.
  if (package.Find("content.xml") && package.Find("META-INF/manifest.xml")) {
    Fail(SpreadsheetFailure::kUnsupported,
         package.file_name() + ": an OpenDocument file, which this reader does not read");
  }
  Fail(SpreadsheetFailure::kNotAWorkbook,
       package.file_name() +
           ": a zip archive without package relationships (_rels/.rels), so not an Office Open XML "
           "workbook");
}

// The source of sheet `entry` when it is a worksheet whose part the package
// holds; nothing otherwise.
std::optional<SheetSource> WorksheetSource(const WorkbookState& state, const WorkbookSheet& entry) {
  const Relationship* relationship =
      FindRelationshipById(state.relationships, entry.relationship_id);
  // The null test has to come first, as the later ones read through the pointer. ActiveSheet makes
  // the same tests one by one in order to word each failure; here they all mean "no source".
  if (relationship == nullptr || relationship->kind != RelationshipKind::kWorksheet ||
      relationship->target_part.empty() || !state.package->Find(relationship->target_part)) {
    return std::nullopt;
  }
  SheetSource source;
  // The source borrows the package and the styles as plain pointers: whoever keeps it must also
  // keep their owners alive.
  source.package = state.package.get();
  source.part = relationship->target_part;
  source.sheet_name = entry.name;
  source.styles = &state.styles;
  source.limits = state.limits;
  return source;
}

// Large shared strings and a large active sheet are read at once: the sheet
// is counted on a thread of its own while the strings are read here. Nothing
// starts when the active sheet would not open as a worksheet; ActiveSheet
// then says why.
void StartCountingActiveSheet(WorkbookState& state, const std::string& strings_part) {
  const ThreadPolicy& policy = CurrentThreadPolicy();
  const zip::ZipPackage& zip = *state.package;
  const auto& sheets = state.workbook.sheets;
  if (state.workbook.active_tab >= sheets.size()) return;
  std::optional<SheetSource> source = WorksheetSource(state, sheets[state.workbook.active_tab]);
  if (!source) return;
  // Both parts must reach their thresholds. If either is small there is little to overlap, and the
  // sheet is counted later, on its first read.
  if (zip.PartSize(strings_part) < policy.count_ahead_strings_from_bytes ||
      zip.PartSize(source->part) < policy.count_ahead_sheet_from_bytes) {
    return;
  }
  // The counter gets its own share of the package, but its source still points at state.styles,
  // which must therefore be filled before this runs and stay in place while it works.
  state.count_ahead =
      std::make_unique<SheetCountAhead>(state.package, std::move(*source), state.path);
}

// The state is put on the heap before anything is read, because the counting thread started below
// points into it. A failure in any part leaves by exception, so no half-read workbook is returned.
std::shared_ptr<WorkbookState> ReadWorkbook(std::shared_ptr<zip::ZipPackage> package,
                                            const zip::PackageLimits& limits, ReadPath path) {
  auto state = std::make_shared<WorkbookState>();
  state->package = std::move(package);
  state->file_name = state->package->file_name();
  state->limits = limits;
  state->path = path;
  const zip::ZipPackage& zip = *state->package;

  // Tested before the relationships are read, so that a zip of another kind is named for what it
  // is.
  if (!zip.Find("_rels/.rels")) FailNoPackageRelationships(zip, limits);
  // The empty part name stands for the package itself, whose relationships are in _rels/.rels.
  const auto package_relationships = ReadRelationships(zip, "", limits);
  const Relationship* main =
      FindRelationship(package_relationships, RelationshipKind::kOfficeDocument);
  if (main == nullptr) {
    Fail(SpreadsheetFailure::kNotAWorkbook,
         state->file_name +
             ": part _rels/.rels names no main document, so the package is not a workbook");
  }
  // Copied, since `main` points into a vector that ends with this function.
  state->workbook_part = main->target_part;
  state->workbook = ReadWorkbookPart(zip, state->workbook_part, limits);
  state->relationships = ReadRelationships(zip, state->workbook_part, limits);
  if (const Relationship* styles =
          FindRelationship(state->relationships, RelationshipKind::kStyles)) {
    state->styles = ReadStylesPart(zip, styles->target_part, limits);
  }
  if (const Relationship* strings =
          FindRelationship(state->relationships, RelationshipKind::kSharedStrings)) {
    // Started before the strings are read, so that the two overlap, and after the workbook,
    // relationships and styles, which it uses.
    StartCountingActiveSheet(*state, strings->target_part);
    state->strings = std::make_shared<const SharedStrings>(
        ReadSharedStrings(zip, strings->target_part, limits, path));
  }
  return state;
}

// The source of the worksheet named `name` (case aside), or nothing when
// the workbook has no worksheet of that name.
std::optional<SheetSource> WorksheetSource(const WorkbookState& state, std::string_view name) {
  // Folds ASCII letters only: "Sheet1" matches "SHEET1", but "é" and "É" remain different names.
  const auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  };
  for (const WorkbookSheet& entry : state.workbook.sheets) {
    // The first entry with the name settles the answer. If it is a chart sheet, the result is
    // nothing, and later entries are not tried.
    if (upper(entry.name) == upper(name)) return WorksheetSource(state, entry);
  }
  return std::nullopt;
}

// A worksheet that reads nothing until it is first asked. Its own reads share one cursor and may
// compute formulas; cursors from NewCursor have their own position and only read stored values.
class XlsxWorksheet : public Worksheet {
 public:
  // The parameter has been moved from once state_ is set, so the other two members are taken from
  // state_. This relies on state_ being declared first, as members are initialised in order of
  // declaration.
  XlsxWorksheet(std::shared_ptr<WorkbookState> state, std::string sheet_name, std::string part)
      : state_(std::move(state)), package_(state_->package), strings_(state_->strings) {
    source_.package = package_.get();
    source_.part = std::move(part);
    source_.sheet_name = std::move(sheet_name);
    source_.styles = &state_->styles;
    source_.limits = state_->limits;
    // These pointers stay valid after Close: strings_ holds the table, and state_ holds the
    // styles.
    context_.strings = strings_.get();
    context_.styles = &state_->styles;
    context_.date1904 = state_->workbook.date1904;
    context_.file_name = state_->file_name;
    // Taken from source_, because the parameter was moved into it above.
    context_.sheet_name = source_.sheet_name;
  }

  std::string Name() const override { return source_.sheet_name; }

  std::int32_t UsedRangeRowCount() override { return Counted().used.RowCount(); }
  std::int32_t UsedRangeLastColumn() override { return Counted().used.last_column; }

  // The sheet counted and its rows kept, on the first read of any kind.
  CountedSheet& Counted() {
    if (!counted_) {
      // The count made ahead is for one part only; a sheet with another part counts its own rows.
      if (state_->count_ahead != nullptr && state_->count_ahead->part() == source_.part) {
        // Taken out of the shared state before the wait. If Take raises, counted_ stays empty and
        // the next call counts the sheet here instead.
        const auto ahead = std::move(state_->count_ahead);  // the first sheet takes it
        counted_ = ahead->Take();
      } else {
        counted_ = CountAndKeepRows(source_, state_->path);
      }
    }
    return *counted_;
  }

  // Rows and columns are within the sheet, and the workbook open: the
  // guards of file_spreadsheet.cpp see to both.
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    // Cleared first, so a cell that is not stored reads as empty text rather than as the caller's
    // previous cell.
    text.clear();
    KeptRowsCursor& cursor = OwnCursor();
    if (const CellRecord* cell = cursor.FindCell(row, column)) {
      // The formula has no stored result to format, so it is computed; every other kind is
      // formatted from its record.
      if (cell->kind == CellKind::kNoCachedValue) {
        Formulas().AppendResultText(cursor.row(), *cell, column, text);
      } else {
        AppendCellValueText(cursor.row(), *cell, column, context_, text);
      }
    }
  }

  bool HoldsNumber(std::int32_t row, std::int32_t column) override {
    const CellRecord* cell = OwnCursor().FindCell(row, column);
    // False for a missing cell, and also for a formula without a stored result, even one that
    // would compute to a number.
    return cell != nullptr && cell->kind == CellKind::kNumber;
  }

  // A formula without a stored result is computed by the sheet alone
  // (formula_cells.h): a sheet holding one has no cursors.
  std::unique_ptr<SheetCursor> NewCursor() override {
    // Counting happens here, on the calling thread, so the cursor starts from finished rows.
    const RowLog& rows = *Counted().rows;
    if (rows.holds_uncomputed_formulas()) return nullptr;
    // The cursor refers to this sheet's rows and context without owning them, so it must not
    // outlive the sheet.
    return std::make_unique<CellCursor>(rows, context_);
  }

 private:
  // Reads the kept rows beside the sheet, on another thread.
  class CellCursor final : public SheetCursor {
   public:
    CellCursor(const RowLog& rows, const CellValueContext& context)
        : cursor_(rows), context_(context) {}
    void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
      text.clear();
      if (const CellRecord* cell = cursor_.FindCell(row, column)) {
        // Needs no branch for formulas without a result, since NewCursor gives no cursor for a
        // sheet that has them.
        AppendCellValueText(cursor_.row(), *cell, column, context_, text);
      }
    }

   private:
    KeptRowsCursor cursor_;
    const CellValueContext& context_;
  };

  KeptRowsCursor& OwnCursor() {
    // The rows stay put once counted, because counted_ is never reset; the cursor can keep
    // referring to them.
    if (!cursor_) cursor_.emplace(*Counted().rows);
    return *cursor_;
  }

  // What computes the formulas of the sheet that have no stored result.
  FormulaCells& Formulas() {
    if (formulas_ == nullptr) {
      // The sheet already holds the state, so the callback takes only a weak reference and does
      // not prolong its life. It lets a formula reach another worksheet by name; if the state is
      // gone, the name is simply not found.
      std::weak_ptr<WorkbookState> state = state_;
      formulas_ = std::make_unique<FormulaCells>(
          source_,
          [state](std::string_view name) -> std::optional<SheetSource> {
            const auto shared = state.lock();
            return shared == nullptr ? std::nullopt : WorksheetSource(*shared, name);
          },
          context_, state_->path);
    }
    return *formulas_;
  }

  std::shared_ptr<WorkbookState> state_;
  std::shared_ptr<zip::ZipPackage> package_;  // outlives counted_ and formulas_
  // Close gives the state an empty table; this reference keeps the one context_ points at.
  std::shared_ptr<const SharedStrings> strings_;
  SheetSource source_;
  CellValueContext context_;
  std::optional<CountedSheet> counted_;
  std::unique_ptr<FormulaCells> formulas_;
  // Declared after counted_, whose rows it reads, so it is destroyed before them.
  std::optional<KeptRowsCursor> cursor_;  // the sheet's own reads
};

class XlsxWorkbook : public Workbook {
 public:
  explicit XlsxWorkbook(std::shared_ptr<WorkbookState> state) : state_(std::move(state)) {}

  // Checks everything that can be known without reading the sheet, so a wrong kind or a missing
  // part fails here and not at the first cell. Each call makes a new sheet with its own kept rows.
  std::unique_ptr<Worksheet> ActiveSheet() override {
    const auto& sheets = state_->workbook.sheets;
    const std::string& file = state_->file_name;
    if (sheets.empty()) {
      Fail(SpreadsheetFailure::kCorrupt,
           PartPrefix(file, state_->workbook_part) + "the workbook lists no sheets");
    }
    const std::uint64_t tab = state_->workbook.active_tab;
    // Tab 3 in a workbook of 2 sheets gives "the active sheet is tab 3 (counted from 0), but the
    // workbook has 2 sheets".
    if (tab >= sheets.size()) {
      Fail(SpreadsheetFailure::kCorrupt,
           PartPrefix(file, state_->workbook_part) + "the active sheet is tab " +
               std::to_string(tab) + " (counted from 0), but the workbook has " +
               std::to_string(sheets.size()) + " sheet" + (sheets.size() == 1 ? "" : "s"));
    }
    const WorkbookSheet& entry = sheets[tab];
    const Relationship* relationship =
        FindRelationshipById(state_->relationships, entry.relationship_id);
    if (relationship == nullptr) {
      Fail(SpreadsheetFailure::kCorrupt,
           SheetPrefix(file, entry.name) + "the sheet's relationship \"" +
               Excerpt(entry.relationship_id) + "\" is missing from " +
               RelationshipsPartOf(state_->workbook_part));
    }
    if (relationship->kind != RelationshipKind::kWorksheet) {
      // A chart sheet reads "the active sheet is a chart sheet, not a worksheet". An unknown kind
      // already says "not a worksheet", so its relationship type follows in brackets instead.
      Fail(SpreadsheetFailure::kNotAWorksheet,
           SheetPrefix(file, entry.name) + "the active sheet is " +
               SheetKindName(relationship->kind) +
               (relationship->kind == RelationshipKind::kOther
                    ? " (relationship type " + Excerpt(relationship->type) + ")"
                    : std::string(", not a worksheet")));
    }
    if (relationship->target_part.empty() || !state_->package->Find(relationship->target_part)) {
      Fail(SpreadsheetFailure::kCorrupt,
           SheetPrefix(file, entry.name) + "the package has no part " +
               (relationship->target_part.empty() ? std::string("for the sheet")
                                                  : relationship->target_part) +
               ", which holds the sheet");
    }
    return std::make_unique<XlsxWorksheet>(state_, entry.name, relationship->target_part);
  }

  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    std::vector<SheetFirstCell> cells;
    const auto& sheets = state_->workbook.sheets;
    // The bound is on results, not on tabs: chart sheets and sheets that fail to read do not use
    // it up.
    for (std::size_t tab = 0; tab < sheets.size() && cells.size() < kMaxSheetsLooked; ++tab) {
      if (tab == state_->workbook.active_tab) continue;
      const std::optional<SheetSource> source = WorksheetSource(*state_, sheets[tab]);
      if (!source) continue;
      try {
        // The first row alone, by libzip and expat: the sheet is not read further.
        SheetStream stream(*source, SheetStream::Mode::kValues, ReadPath::kReference);
        SheetRow row;
        SheetFirstCell first{source->sheet_name, {}};
        // The first row stored need not be row 1. If the sheet starts at row 5, A1 is blank and
        // `cell` stays null.
        const CellRecord* cell = stream.NextRow(row) && row.number() == 1 ? row.Find(1) : nullptr;
        // A formula without a stored result leaves the text empty, as nothing is computed here.
        if (cell != nullptr && cell->kind != CellKind::kNoCachedValue) {
          CellValueContext context{state_->strings.get(), &state_->styles,
                                   state_->workbook.date1904, state_->file_name,
                                   source->sheet_name};
          AppendCellValueText(row, *cell, 1, context, first.a1);
        }
        // Added even when A1 is blank, so an empty text means the sheet was read and its first
        // cell gave none.
        cells.push_back(std::move(first));
      } catch (const SpreadsheetError&) {
        // A sheet that does not read says nothing of its title.
      }
    }
    return cells;
  }

  // Releases the workbook's share of the package; the archive goes once no sheet holds it either.
  // The strings become an empty table rather than null, so code that dereferences them needs no
  // test.
  void Close() override {
    state_->package.reset();
    state_->strings = std::make_shared<SharedStrings>();
  }

  std::shared_ptr<WorkbookState> state_;
};

}  // namespace

std::optional<UsedRange> UsedRangeOf(Worksheet& sheet) {
  // The cast tells this reader's sheets from others. A sheet not yet read is counted by this call,
  // which can therefore take time and raise.
  auto* xlsx_sheet = dynamic_cast<XlsxWorksheet*>(&sheet);
  if (xlsx_sheet == nullptr) return std::nullopt;
  return xlsx_sheet->Counted().used;
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(const std::string& path,
                                           const zip::PackageLimits& limits, ReadPath read_path) {
  // The path is given twice: once to open the file and once as its name in descriptions.
  return std::make_unique<XlsxWorkbook>(
      ReadWorkbook(zip::ZipPackage::OpenFile(path, path), limits, read_path));
}

std::unique_ptr<Workbook> OpenXlsxWorkbook(std::shared_ptr<zip::ZipPackage> package) {
  return std::make_unique<XlsxWorkbook>(
      ReadWorkbook(std::move(package), zip::PackageLimits{}, ReadPath::kFast));
}

std::unique_ptr<Workbook> OpenXlsxWorkbookFromMemory(const void* data, std::size_t size,
                                                     const std::string& file_name,
                                                     const zip::PackageLimits& limits,
                                                     ReadPath read_path) {
  return std::make_unique<XlsxWorkbook>(
      ReadWorkbook(zip::ZipPackage::OpenMemory(data, size, file_name), limits, read_path));
}

}  // namespace tuvo::xlsx
