/*
 * Takes a workbook through one conversion to XML, or through a check that reports what is wrong
 * with it. ConvertToXml and CheckWorkbook admit one run at a time, and Execute turns whatever Run
 * throws into a warning and -1. Run opens the workbook, tests title, header and row count, then
 * passes itself to the template's write function. The sink chosen in the constructor separates the
 * two modes: it supplies the cell values and says whether the first problem stops the run.
 * Problems raise warnings_ and so make the result -1; advice does not.
 */
#include "engine/conversion_run.h"

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/cell_name.h"
#include "engine/convert_to_xml.h"
#include "engine/document_sink.h"
#include "engine/findings_sink.h"
#include "engine/messages.h"
#include "engine/template_check.h"
#include "engine/utf8.h"

namespace tuvo {
namespace {

// Runs must not nest: a run started while another is in progress (from a
// warning box's message loop, or from another thread) is refused.
std::atomic<bool> g_run_in_progress{false};

// exchange sets the flag and returns its old value, so just the first of two runs gets it. A
// refused guard leaves the flag alone; clearing it would let a third run in beside the first. The
// guard sits in the entry functions, not in ConversionRun, because OtherProblems starts a check
// inside a running conversion.
class RunGuard {
 public:
  RunGuard() : acquired_(!g_run_in_progress.exchange(true)) {}
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard() {
    if (acquired_) g_run_in_progress.store(false);
  }
  bool acquired() const { return acquired_; }

 private:
  bool acquired_;
};

std::string DescribeSpreadsheetError(const SpreadsheetError& error) {
  return "spreadsheet failure " + std::to_string(static_cast<std::int32_t>(error.code())) + ": " +
         error.description();
}

// Counts the problems a check shows: the warnings about the workbook's
// content (a fault has no `what`).
class ProblemCount : public UserInterface {
 public:
  explicit ProblemCount(Language language) : language_(language) {}
  void ShowWarning(const Warning& warning) override {
    if (!warning.what.empty()) ++problems;
  }
  Language language() const override { return language_; }
  void Trace(const std::string&) override {}
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}
  int problems = 0;

 private:
  Language language_;
};

// Hands the warnings of the header test to the run, which ends them as its own.
class HeaderWarnings : public UserInterface {
 public:
  HeaderWarnings(UserInterface& ui, std::vector<Warning>& shown) : ui_(ui), shown_(shown) {}
  void ShowWarning(const Warning& warning) override { shown_.push_back(warning); }
  Language language() const override { return ui_.language(); }
  void Trace(const std::string& text) override { ui_.Trace(text); }
  void SetProgressStep(int step) override { ui_.SetProgressStep(step); }
  void StepProgress() override { ui_.StepProgress(); }
  void SetProgressPosition(int position) override { ui_.SetProgressPosition(position); }

 private:
  UserInterface& ui_;
  std::vector<Warning>& shown_;
};

const std::string kNoOutput;

// "out/a.xml" gives "out", "/a.xml" gives "/" and a bare "a.xml" gives ".", the current folder.
// Both kinds of slash count as separators.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::string OutputFileProblem(Language language, const platform::FileError& error,
                              const std::string& path) {
  // The words are a conversion's, without "XML" (the file is not an XML
  // file here); the facts are put in afterwards, as they are.
  DetailFacts marks;
  marks.output = "\x01";
  marks.folder = "\x02";
  marks.found = "\x03";
  std::string pattern = DetailText(language, CauseOf(error), marks);
  for (const std::string_view noun : {std::string_view("XML文件"), std::string_view("XML file")}) {
    for (std::size_t at = pattern.find(noun); at != std::string::npos;
         at = pattern.find(noun, at)) {
      pattern.erase(at, noun == "XML file" ? 4 : 3);  // "XML " / "XML"
    }
  }
  const std::string facts[] = {
      path, FolderOf(path),
      error.subject().empty() ? std::string() : messages::Visible(language, error.subject())};
  std::string detail;
  for (const char c : pattern) {
    // A marker byte is the fact's index plus one: \x02 becomes facts[1], the folder. The bytes of
    // Chinese characters in UTF-8 all have the high bit set, so none is taken for a marker.
    if (c >= '\x01' && c <= '\x03') {
      detail += facts[c - '\x01'];
    } else {
      detail += c;
    }
  }
  return detail;
}

std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet,
                          DocumentTotals& totals) {
  // A refused run gives -1 without a warning. totals is written on success alone, so the caller's
  // value survives a failure.
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  ConversionRun run(excel_path, xml_path, ui, spreadsheet);
  const std::int32_t result = run.Execute();
  if (result >= 0) totals = *run.totals();
  return result;
}

std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet) {
  DocumentTotals totals;
  return ConvertToXml(excel_path, xml_path, ui, spreadsheet, totals);
}

std::string SpreadsheetFailureDetail(Language language, const SpreadsheetError& error,
                                     const std::string& excel_path) {
  DetailFacts facts = FactsOf(error);
  facts.file = excel_path;
  return DetailText(language, CauseOf(error), facts);
}

std::int32_t CheckWorkbook(const std::string& excel_path, UserInterface& ui,
                           const SpreadsheetFactory& spreadsheet) {
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  ConversionRun run(excel_path, kNoOutput, ui, spreadsheet, RunMode::kCheck);
  return run.Execute();
}

ConversionRun::ConversionRun(const std::string& excel_path, const std::string& xml_path,
                             UserInterface& ui, const SpreadsheetFactory& spreadsheet, RunMode mode)
    : excel_path_(excel_path), xml_path_(xml_path), ui_(ui), spreadsheet_(spreadsheet) {
  // sink_ is set in both branches; ReleaseReferences and the fault path rely on that and call it
  // without a null test.
  if (mode == RunMode::kConvert) {
    sink_ = std::make_unique<DocumentSink>(xml_path_, excel_path_);
  } else {
    FindingsReport& report = *this;
    sink_ = std::make_unique<FindingsSink>(report, reading_);
  }
}

ConversionRun::~ConversionRun() { ReleaseReferences(); }

// Handlers are tried in order, so the two kinds with causes of their own stand before
// std::exception, which ends as kInternalError.
std::int32_t ConversionRun::Execute() {
  try {
    return Run();
  } catch (const SpreadsheetError& error) {
    return SpreadsheetFault(error);
  } catch (const OutputFileError& error) {
    return OutputFault(error);
  } catch (const std::exception& error) {
    return FaultPath(Cause::kInternalError, {}, std::string("unexpected failure: ") + error.what());
  } catch (...) {
    return FaultPath(Cause::kInternalError, {}, "unexpected failure of an unknown type");
  }
}

std::int32_t ConversionRun::Run() {
  sink_->BeforeReading();
  application_ = spreadsheet_();
  if (!application_) {
    throw SpreadsheetError(SpreadsheetFailure::kUnavailable,
                           "the spreadsheet application could not be created");
  }
  workbook_ = application_->Open(excel_path_);
  if (!workbook_) {
    throw SpreadsheetError(SpreadsheetFailure::kCannotOpen,
                           "'" + excel_path_ + "': the workbook could not be opened");
  }
  worksheet_ = workbook_->ActiveSheet();
  if (!worksheet_) {
    throw SpreadsheetError(SpreadsheetFailure::kNotAWorksheet,
                           "'" + excel_path_ + "': the active sheet is not a worksheet");
  }
  sheet_name_ = worksheet_->Name();
  row_count_ = worksheet_->UsedRangeRowCount();
  // The + 1 keeps the divisor above zero and the steps below ten: 95 rows give 10 and so 9 steps,
  // 5 rows give 1 and so 5. FinishDocument sets position 10 itself.
  progress_interval_ = row_count_ / 10 + 1;
  document_count_ = 0;

  ReadCellText(1, 1, masterplate_[0]);
  const TemplateLayout* layout = FindLayoutByTitle(masterplate_[0]);
  if (layout == nullptr) {
    DetailFacts facts;
    facts.found = messages::Visible(ui_.language(), ToUtf8(masterplate_[0]));
    // The usual cause: another sheet, which holds a title, was not the
    // active one when the workbook was saved.
    Cause cause = Cause::kUnknownTitle;
    try {
      for (const SheetFirstCell& other : workbook_->OtherSheetsFirstCells()) {
        if (FindLayoutByTitle(other.a1) == nullptr) continue;
        facts.other_sheet = other.name;
        facts.title = ToUtf8(other.a1);
        cause = Cause::kUnknownTitleOtherSheet;
        break;
      }
    } catch (const SpreadsheetError&) {
      // Without the other sheets the detail names none.
    }
    Warn(cause, std::move(facts));
    CloseAndQuit();
    return -1;
  }
  // LayoutOf(kind_), and with it HeaderText, fits the workbook only from here on; recognised_ lets
  // the fault path ask whether this point was reached.
  kind_ = layout->kind;
  recognised_ = true;
  const std::u16string after_last = ReadHeaderRow(*layout);
  // The header-failure path: a wrong header and a sheet without invoice rows
  // are warned about. The output file is not touched. A check warns about
  // each wrong column and goes on to the rows.
  const bool stops = sink_->StopsAtFirstProblem();
  std::vector<Warning> header_warnings;
  HeaderWarnings header_ui(ui_, header_warnings);
  if (CheckTemplateHeader(kind_, masterplate_, header_ui, {excel_path_, sheet_name_, after_last},
                          !stops) != 1) {
    // The header test's warnings are collected and then shown through ShowProblem, which counts
    // them in warnings_; shown directly, they would not turn a check's result into -1.
    for (Warning& warning : header_warnings) ShowProblem(std::move(warning), true);
    if (stops) {
      CloseAndQuit();
      return -1;
    }
  }
  if (row_count_ < layout->minimum_rows) {
    DetailFacts facts;
    facts.title = ToUtf8(layout->title);
    facts.row = std::to_string(layout->first_data_row);
    Warn(Cause::kNoInvoiceRows, std::move(facts));
    CloseAndQuit();
    return -1;
  }
  // The sink gets the sheet only now that title and row count have passed. From here it may read
  // ahead on a thread, so the sheet must not be released before StopReadingAhead.
  sink_->Start(*worksheet_, *layout, row_count_);
  return WriteDocument();
}

std::int32_t ConversionRun::WriteDocument() { return LayoutOf(kind_).write(*this); }

// Fills masterplate_[1..columns] from the header row and returns the text of the cell after the
// last column, read only when some column differs. In a check, a header cell without a readable
// value is warned about here; in a conversion its failure goes up to Execute.
std::u16string ConversionRun::ReadHeaderRow(const TemplateLayout& layout) {
  const auto read = [&](int column, std::u16string& text) {
    try {
      ReadCellText(layout.header_row, column, text);
    } catch (const SpreadsheetError& error) {
      if (error.code() != SpreadsheetFailure::kCellValue || sink_->StopsAtFirstProblem()) throw;
      DetailFacts facts;
      facts.cell = CellName(layout.header_row, column);
      facts.found = error.found();
      Warn(CellValueCause(error.found()), std::move(facts));
      // Told once: the header test takes the cell as right.
      text = column <= layout.columns ? std::u16string(layout.header_texts[column]) : u"";
    }
  };
  for (int column = 1; column <= layout.columns; ++column) read(column, masterplate_[column]);
  std::u16string after_last;
  bool right = true;
  for (int column = 1; column <= layout.columns && right; ++column)
    right = masterplate_[column] == layout.header_texts[column];
  // Only a wrong header needs the cell beyond: reading it never fails a
  // conversion whose header is right.
  if (!right) {
    try {
      ReadCellText(layout.header_row, layout.columns + 1, after_last);
    } catch (const SpreadsheetError& error) {
      if (error.code() != SpreadsheetFailure::kCellValue) throw;
      after_last.clear();
    }
  }
  return after_last;
}

void ConversionRun::StartRow(std::int32_t row) {
  ApplyProgressRule(row);
  sink_->StartRow(row);
}

void ConversionRun::CellHoldsError(std::int32_t row, int column, const std::string& found) {
  DetailFacts facts;
  facts.cell = CellName(row, column);
  facts.header = HeaderText(column);
  facts.found = found;
  Warn(CellValueCause(found), std::move(facts));
}

void ConversionRun::EmptyRows(std::int32_t from, std::int32_t to) {
  const TemplateLayout& layout = LayoutOf(kind_);
  DetailFacts facts;
  facts.row = std::to_string(from);
  facts.last_row = std::to_string(to);
  facts.count = std::to_string(to - from + 1);
  // A conversion stops on such rows where they cannot be detail rows.
  const int detail = layout.first_line_column;
  // Where the template has no detail columns, or no data row stands above them, empty rows are a
  // problem and make the result -1; elsewhere they are advice.
  if (detail == 0 || from == layout.first_data_row) {
    facts.header = HeaderText(layout.name_column);
    Warn(from == to ? Cause::kEmptyRowInvoices : Cause::kEmptyRowsInvoices, std::move(facts), from);
    return;
  }
  Advice piece{from == to ? layout.lines->empty_row : layout.lines->empty_rows, 0,
               std::move(facts)};
  Advise(from, std::move(piece));
}

// Runs a complete check of the same workbook and counts its problems. The check is a ConversionRun
// made directly, since CheckWorkbook would be refused by the guard this conversion holds. It does
// not recurse: ShowProblem and FaultPath count other problems only where the sink stops at the
// first one, which a check's does not.
int ConversionRun::OtherProblems() {
  sink_->StopReadingAhead();  // the conversion is stopping: its thread reads the sheet no more
  ProblemCount count(ui_.language());
  ConversionRun check(excel_path_, kNoOutput, count, spreadsheet_, RunMode::kCheck);
  check.Execute();
  // The check meets the present problem again, so it is taken off: 4 found means 3 others, and 1
  // or 0 means none.
  return count.problems > 1 ? count.problems - 1 : 0;
}

void ConversionRun::AddOtherProblems(Warning& warning) {
  warning.more_problems = OtherProblems();
  if (warning.more_problems > 0) {
    warning.detail += messages::MoreProblems(ui_.language(), warning.more_problems);
  }
}

void ConversionRun::ShowProblem(Warning warning, bool count_others) {
  // Counted whatever the user interface does with the warning: FinishDocument turns a count above
  // 0 into -1.
  ++warnings_;
  if (sink_->StopsAtFirstProblem() && count_others && ui_.CountOtherProblems()) {
    AddOtherProblems(warning);
  }
  ui_.ShowWarning(warning);
}

// Leaves warnings_ alone, so a conversion with nothing but advice still returns its document
// count. A piece with a column gets its cell and header from it; one with column 0 keeps the facts
// it came with.
void ConversionRun::Advise(std::int32_t row, Advice piece) {
  const Language language = ui_.language();
  if (piece.column != 0) {
    piece.facts.cell = CellName(row, piece.column);
    piece.facts.header = HeaderText(piece.column);
  }
  std::string cell = piece.facts.cell;
  std::string header = piece.facts.header;
  std::string detail = DetailOf(piece.cause, std::move(piece.facts));
  ui_.ShowAdvice({FirstLine(piece.cause, row, piece.column), std::string(CodeText(piece.cause)),
                  std::move(detail), std::move(cell), std::move(header),
                  std::string(FindingWhat(language, piece.cause)),
                  std::string(FindingRemedy(language, piece.cause))});
}

void ConversionRun::ApplyProgressRule(std::int32_t row) {
  if (row % progress_interval_ == 0) {
    ui_.SetProgressStep(1);
    ui_.StepProgress();
  }
}

void ConversionRun::ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) {
  // Set before the read, so that SpreadsheetFault can name the cell if the read throws.
  reading_ = {row, column};
  worksheet_->ReadCellText(row, column, text);
}

bool ConversionRun::IsCellEmpty(std::int32_t row, std::int32_t column) {
  reading_ = {row, column};
  return sink_->IsCellEmpty(row, column);
}

// Leaves the cell's bytes in value_ and tests their length against the template's limit. False
// means that the conversion has been aborted and its workbook closed, so the caller must not read
// on; a check gets true even for a value that is too long.
bool ConversionRun::PrepareCellValue(std::int32_t row, int column) {
  reading_ = {row, column};
  value_column_ = column;
  const bool readable = sink_->ReadValue(row, column, value_);
  if (!CheckFieldLength(kind_, value_, column)) {
    const int limit = FieldLimit(kind_, column);
    DetailFacts facts;
    facts.cell = CellName(row, column);
    facts.header = HeaderText(column);
    facts.bytes = std::to_string(value_.size());
    facts.limit = std::to_string(limit);
    Warn(Cause::kFieldTooLong, std::move(facts), row, column, limit);
    if (!GoesOnAfterProblem()) return false;
  }
  if (readable) sink_->AdviseOnValue(row, column);
  return true;
}

// Picks the cause in steps: without an other_column it is kNameMissingEveryRow, otherwise the
// first data row and the later ones have a cause each, and a run of empty rows from this row
// overrides both. For row 12 and an end of 14 the facts say last_row 14 and count 3. Returns false
// once the conversion has been aborted.
bool ConversionRun::NameMissing(std::int32_t row, int name_column, int other_column) {
  // A check tells of a wholly empty row with its run of empty rows.
  if (sink_->LeavesToEmptyRows(row)) return true;
  DetailFacts facts;
  facts.cell = CellName(row, name_column);
  facts.header = HeaderText(name_column);
  facts.row = std::to_string(row);
  Cause cause = Cause::kNameMissingEveryRow;
  if (other_column != 0) {
    cause =
        row == LayoutOf(kind_).first_data_row ? Cause::kNameMissingFirstRow : Cause::kNameMissing;
    facts.other_cell = CellName(row, other_column);
    facts.other_header = HeaderText(other_column);
  }
  if (const std::int32_t last = sink_->EmptyRowsEnd(row); last != 0) {
    cause = last == row ? Cause::kEmptyRowInvoices : Cause::kEmptyRowsInvoices;
    facts.last_row = std::to_string(last);
    facts.count = std::to_string(last - row + 1);
  }
  Warn(cause, std::move(facts), row);
  return GoesOnAfterProblem();
}

// Call it after the warning is shown: in a conversion it discards the output and closes the
// workbook, so no cell may be read after false.
bool ConversionRun::GoesOnAfterProblem() {
  if (!sink_->StopsAtFirstProblem()) return true;
  AbortConversion();
  return false;
}

std::int32_t ConversionRun::AbortConversion() {
  sink_->Discard();
  CloseAndQuit();
  return -1;
}

void ConversionRun::Warn(Cause cause, DetailFacts facts, std::int32_t row, int column, int limit) {
  std::string cell = facts.cell;
  std::string header = facts.header;
  const WarningCode code = CodeOf(cause);
  // The check that counts the other problems stops where a conversion does
  // at the title and at too few rows: it finds nothing more.
  const bool count_others =
      code != WarningCode::kUnknownTitle && code != WarningCode::kNoInvoiceRows;
  const Language language = ui_.language();
  ShowProblem(
      {FirstLine(cause, row, column, limit), std::string(CodeText(code)),
       DetailOf(cause, std::move(facts)), std::move(cell), std::move(header),
       std::string(FindingWhat(language, cause)), std::string(FindingRemedy(language, cause))},
      count_others);
}

// Fills in the facts that hold for the whole run, so callers set just those of their cell or rows;
// anything they put in file, sheet, output or folder is overwritten.
std::string ConversionRun::DetailOf(Cause cause, DetailFacts facts) const {
  facts.file = excel_path_;
  facts.sheet = sheet_name_;
  facts.output = xml_path_;
  facts.folder = FolderOf(xml_path_);
  const Language language = ui_.language();
  std::string detail = DetailText(language, cause, facts);
  const OutputFile* out_file = sink_->output();
  if (out_file != nullptr && out_file->is_open() && out_file->replaces_existing()) {
    detail += messages::OutputKept(language, out_file->in_place());
  }
  return detail;
}

std::string ConversionRun::HeaderText(int column) const {
  const TemplateLayout& layout = LayoutOf(kind_);
  // Columns count from 1; one outside the template gives an empty text, and DetailText then leaves
  // the header out.
  if (column < 1 || column > layout.columns) return {};
  return ToUtf8(layout.header_texts[column]);
}

// Finish comes first: if it throws, Execute reports the fault and no count is returned. A check
// that found problems can end here too, with warnings_ making its result -1.
std::int32_t ConversionRun::FinishDocument() {
  sink_->Finish();
  ui_.SetProgressPosition(10);
  CloseAndQuit();
  return warnings_ == 0 ? document_count_ : -1;
}

// The reading thread stops first, then sheet, workbook and application go, each before the one it
// came from. workbook_ and application_ are used without a test, so call this only while both are
// open.
void ConversionRun::CloseAndQuit() {
  sink_->StopReadingAhead();  // its thread reads the sheet
  worksheet_.reset();
  workbook_->Close();
  workbook_.reset();
  application_->Quit();
  application_.reset();
}

// Drops the same objects without Close or Quit. Resetting an empty pointer does nothing, so this
// works at any stage of a run, also from the destructor after CloseAndQuit.
void ConversionRun::ReleaseReferences() noexcept {
  sink_->StopReadingAhead();
  worksheet_.reset();
  workbook_.reset();
  application_.reset();
}

std::int32_t ConversionRun::SpreadsheetFault(const SpreadsheetError& error) {
  DetailFacts facts = FactsOf(error);
  if (error.code() == SpreadsheetFailure::kCellValue) {
    facts.cell = CellName(reading_.row, reading_.column);
    // The title cell has no column header to name.
    if (recognised_ && reading_.row >= LayoutOf(kind_).header_row) {
      facts.header = HeaderText(reading_.column);
    }
  }
  return FaultPath(CauseOf(error), std::move(facts), DescribeSpreadsheetError(error));
}

std::int32_t ConversionRun::OutputFault(const OutputFileError& error) {
  DetailFacts facts;
  if (!error.subject().empty()) facts.found = messages::Visible(ui_.language(), error.subject());
  return FaultPath(CauseOf(error), std::move(facts), error.what());
}

// Ends a run that threw. The warning has no what unless the branch for a single cell's value fills
// it, and ProblemCount passes over warnings without one.
std::int32_t ConversionRun::FaultPath(Cause cause, DetailFacts facts, const std::string& trace) {
  ui_.Trace(trace);
  const std::string facts_cell = facts.cell;
  std::string header = facts.header;
  // The detail is made before the document is dropped: it says whether an
  // existing file was kept.
  std::string detail = DetailOf(cause, std::move(facts));
  sink_->Discard();
  Warning warning{FirstLine(cause), std::string(CodeText(cause)), std::move(detail), facts_cell,
                  std::move(header)};
  if (!sink_->StopsAtFirstProblem()) {
    warning.detail += messages::CheckStopped(ui_.language());
  } else if (CodeOf(cause) == WarningCode::kCellValue && recognised_ && ui_.CountOtherProblems()) {
    // A value confined to one cell: a check finds what else the workbook holds.
    warning.what = FindingWhat(ui_.language(), cause);
    warning.remedy = FindingRemedy(ui_.language(), cause);
    AddOtherProblems(warning);
  }
  // The workbook is let go before the warning is shown, so a box left open does not keep holding
  // it.
  ReleaseReferences();
  ui_.ShowWarning(warning);
  return -1;
}

}  // namespace tuvo
