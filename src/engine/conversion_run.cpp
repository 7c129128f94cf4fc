#include "engine/conversion_run.h"

#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/cell_bytes_ahead.h"
#include "engine/cell_name.h"
#include "engine/convert_to_xml.h"
#include "engine/escaped_gbk.h"
#include "engine/messages.h"
#include "engine/template_check.h"
#include "engine/utf8.h"
#include "threads/thread_policy.h"

namespace tuvo {
namespace {

// Runs must not nest: a run started while another is in progress (from a
// warning box's message loop, or from another thread) is refused.
std::atomic<bool> g_run_in_progress{false};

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
    if (c >= '\x01' && c <= '\x03') {
      detail += facts[c - '\x01'];
    } else {
      detail += c;
    }
  }
  return detail;
}

std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet) {
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  ConversionRun run(excel_path, xml_path, ui, spreadsheet);
  return run.Execute();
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
    : excel_path_(excel_path),
      xml_path_(xml_path),
      ui_(ui),
      spreadsheet_(spreadsheet),
      mode_(mode) {}

ConversionRun::~ConversionRun() { ReleaseReferences(); }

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
  // An output path that cannot name a file is refused before the workbook is read.
  if (mode_ == RunMode::kConvert) {
    if (std::optional<OutputFileError> problem = platform::NameProblemOf(xml_path_)) throw *problem;
  }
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
  kind_ = layout->kind;
  recognised_ = true;
  const std::u16string after_last = ReadHeaderRow(*layout);
  // The header-failure path: a wrong header and a sheet without invoice rows
  // are warned about. The output file is not touched. A check warns about
  // each wrong column and goes on to the rows.
  const bool checking = mode_ == RunMode::kCheck;
  std::vector<Warning> header_warnings;
  HeaderWarnings header_ui(ui_, header_warnings);
  if (CheckTemplateHeader(kind_, masterplate_, header_ui, {excel_path_, sheet_name_, after_last},
                          checking) != 1) {
    for (Warning& warning : header_warnings) ShowProblem(std::move(warning), true);
    if (!checking) {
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
  if (checking) {
    advice_ = std::make_unique<InvoiceAdvice>(kind_);
  } else {
    out_file_.Open(xml_path_, excel_path_);
  }
  return WriteDocument();
}

std::int32_t ConversionRun::WriteDocument() { return LayoutOf(kind_).write(*this); }

std::u16string ConversionRun::ReadHeaderRow(const TemplateLayout& layout) {
  const auto read = [&](int column, std::u16string& text) {
    if (mode_ == RunMode::kConvert) {
      ReadCellText(layout.header_row, column, text);
      return;
    }
    try {
      ReadCellText(layout.header_row, column, text);
    } catch (const SpreadsheetError& error) {
      if (error.code() != SpreadsheetFailure::kCellValue) throw;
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
  if (mode_ != RunMode::kCheck) return;
  const TemplateLayout& layout = LayoutOf(kind_);
  row_read_ = row;
  row_empty_ = true;
  for (int column = 1; column <= layout.columns; ++column) {
    std::u16string& text = row_texts_[static_cast<std::size_t>(column)];
    const auto at = static_cast<std::size_t>(column);
    row_states_[at] = CellState::kRead;
    row_numbers_[at] = false;
    reading_row_ = row;
    reading_column_ = column;
    try {
      worksheet_->ReadCellText(row, column, text);
      row_numbers_[at] = !text.empty() && worksheet_->HoldsNumber(row, column);
    } catch (const SpreadsheetError& error) {
      if (error.code() != SpreadsheetFailure::kCellValue) throw;
      row_states_[at] = CellState::kError;
      row_errors_[at] = error.found();
      text = ToUtf16(error.found().empty() ? std::string("#?") : error.found());
    }
    row_empty_ = row_empty_ && text.empty();
  }
  if (row_empty_) {
    if (empty_from_ == 0) empty_from_ = row;
    empty_to_ = row;
    return;
  }
  EndEmptyRows();
  std::vector<Advice> advice;
  advice_->ExamineRow(row, row_texts_,
                      !row_texts_[static_cast<std::size_t>(layout.name_column)].empty(), advice);
  for (Advice& piece : advice) Advise(row, std::move(piece));
}

const std::u16string& ConversionRun::CheckedText(std::int32_t row, int column) {
  reading_row_ = row;
  reading_column_ = column;
  if (row != row_read_ || column < 1 || column > LayoutOf(kind_).columns) {
    worksheet_->ReadCellText(row, column, text_);
    return text_;
  }
  const auto at = static_cast<std::size_t>(column);
  if (row_states_[at] == CellState::kError) {
    row_states_[at] = CellState::kErrorShown;
    DetailFacts facts;
    facts.cell = CellName(row, column);
    facts.header = HeaderText(column);
    facts.found = row_errors_[at];
    Warn(CellValueCause(row_errors_[at]), std::move(facts));
  }
  return row_texts_[at];
}

void ConversionRun::EndEmptyRows() {
  if (empty_from_ == 0) return;
  const TemplateLayout& layout = LayoutOf(kind_);
  const std::int32_t from = empty_from_;
  const std::int32_t to = empty_to_;
  empty_from_ = 0;
  DetailFacts facts;
  facts.row = std::to_string(from);
  facts.last_row = std::to_string(to);
  facts.count = std::to_string(to - from + 1);
  // A conversion stops on such rows where they cannot be detail rows.
  const int detail = layout.first_line_column;
  if (detail == 0 || from == layout.first_data_row) {
    facts.header = HeaderText(layout.name_column);
    Warn(from == to ? Cause::kEmptyRowInvoices : Cause::kEmptyRowsInvoices, std::move(facts), from);
    return;
  }
  const bool goods = kind_ == InvoiceKind::kVatInvoice;
  Advice piece{from == to ? (goods ? Cause::kEmptyRowGoods : Cause::kEmptyRowFees)
                          : (goods ? Cause::kEmptyRowsGoods : Cause::kEmptyRowsFees),
               0, std::move(facts)};
  Advise(from, std::move(piece));
}

bool ConversionRun::RowIsEmpty(std::int32_t row) {
  for (int column = 1; column <= LayoutOf(kind_).columns; ++column) {
    worksheet_->ReadCellText(row, column, text_);
    if (!text_.empty()) return false;
  }
  return true;
}

std::int32_t ConversionRun::EmptyRowsEnd(std::int32_t row) {
  try {
    if (!RowIsEmpty(row)) return 0;
    std::int32_t last = row;
    while (last < row_count_ && RowIsEmpty(last + 1)) ++last;
    return last;
  } catch (const SpreadsheetError&) {
    return 0;  // a cell that cannot be read is not empty
  }
}

int ConversionRun::OtherProblems() {
  ahead_.reset();  // the conversion is stopping: its thread reads the sheet no more
  ProblemCount count(ui_.language());
  ConversionRun check(excel_path_, kNoOutput, count, spreadsheet_, RunMode::kCheck);
  check.Execute();
  return count.problems > 1 ? count.problems - 1 : 0;
}

void ConversionRun::AddOtherProblems(Warning& warning) {
  warning.more_problems = OtherProblems();
  if (warning.more_problems > 0) {
    warning.detail += messages::MoreProblems(ui_.language(), warning.more_problems);
  }
}

void ConversionRun::ShowProblem(Warning warning, bool count_others) {
  ++warnings_;
  if (mode_ == RunMode::kConvert && count_others && ui_.CountOtherProblems()) {
    AddOtherProblems(warning);
  }
  ui_.ShowWarning(warning);
}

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
  reading_row_ = row;
  reading_column_ = column;
  worksheet_->ReadCellText(row, column, text);
}

bool ConversionRun::IsCellEmpty(std::int32_t row, std::int32_t column) {
  reading_row_ = row;
  reading_column_ = column;
  // Escaped GBK is empty exactly when the text is; reading it so lets the
  // bytes made ahead serve every read of a data row. A check reads texts only
  // (its advice needs them).
  if (mode_ == RunMode::kCheck) return CheckedText(row, column).empty();
  ReadOutputBytes(row, column, flag_);
  return flag_.empty();
}

void ConversionRun::ReadOutputBytes(std::int32_t row, std::int32_t column, std::string& bytes) {
  if (ahead_ == nullptr && !ahead_started_) {
    // A long sheet has the rows from the first data row asked for on made
    // ahead; the rest of the sheet is read here.
    ahead_started_ = true;
    if (row_count_ >= CurrentThreadPolicy().output_ahead_from_rows) {
      ahead_ =
          std::make_unique<CellBytesAhead>(*worksheet_, row, row_count_, LayoutOf(kind_).columns);
    }
  }
  if (ahead_ != nullptr) {
    ahead_->Read(row, column, bytes);
    return;
  }
  worksheet_->ReadCellText(row, column, text_);
  bytes.clear();
  AppendEscapedGbk(text_, bytes);
}

bool ConversionRun::PrepareCellValue(std::int32_t row, int column) {
  reading_row_ = row;
  reading_column_ = column;
  bool holds_error = false;
  if (mode_ == RunMode::kCheck) {
    const std::u16string& text = CheckedText(row, column);
    holds_error = row == row_read_ && column >= 1 && column <= LayoutOf(kind_).columns &&
                  row_states_[static_cast<std::size_t>(column)] != CellState::kRead;
    if (&text != &text_) text_ = text;
    value_.clear();
    if (!holds_error) AppendEscapedGbk(text_, value_);
  } else {
    ReadOutputBytes(row, column, value_);
  }
  if (!CheckFieldLength(kind_, value_, column)) {
    const int limit = FieldLimit(kind_, column);
    DetailFacts facts;
    facts.cell = CellName(row, column);
    facts.header = HeaderText(column);
    facts.bytes = std::to_string(value_.size());
    facts.limit = std::to_string(limit);
    Warn(Cause::kFieldTooLong, std::move(facts), row, column, limit);
    if (mode_ == RunMode::kConvert) {
      AbortConversion();
      return false;
    }
  }
  if (mode_ == RunMode::kCheck && !holds_error) AdviseOn(row, column);
  return true;
}

void ConversionRun::AdviseOn(std::int32_t row, int column) {
  std::vector<Advice> advice;
  const bool number = row == row_read_ && column >= 1 && column <= LayoutOf(kind_).columns
                          ? row_numbers_[static_cast<std::size_t>(column)]
                          : !text_.empty() && worksheet_->HoldsNumber(row, column);
  advice_->Examine(row, column, text_, number, advice);
  for (Advice& piece : advice) Advise(row, std::move(piece));
}

void ConversionRun::WriteElement(const ElementTags& tags) {
  if (mode_ == RunMode::kConvert) out_file_.WriteLine(tags.before, value_, tags.after);
}

void ConversionRun::OverwriteAt(std::uint64_t offset, std::string_view bytes) {
  if (mode_ == RunMode::kConvert) out_file_.OverwriteAt(offset, bytes);
}

bool ConversionRun::NameMissing(std::int32_t row, int name_column, int other_column) {
  // A check tells of a wholly empty row with its run of empty rows.
  if (mode_ == RunMode::kCheck && row == row_read_ && row_empty_) return true;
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
  if (mode_ == RunMode::kConvert) {
    ahead_.reset();  // the rest of the sheet is read here, once
    if (const std::int32_t last = EmptyRowsEnd(row); last != 0) {
      cause = last == row ? Cause::kEmptyRowInvoices : Cause::kEmptyRowsInvoices;
      facts.last_row = std::to_string(last);
      facts.count = std::to_string(last - row + 1);
    }
  }
  Warn(cause, std::move(facts), row);
  if (mode_ == RunMode::kCheck) return true;
  AbortConversion();
  return false;
}

std::int32_t ConversionRun::AbortConversion() {
  out_file_.Discard();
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

std::string ConversionRun::DetailOf(Cause cause, DetailFacts facts) const {
  facts.file = excel_path_;
  facts.sheet = sheet_name_;
  facts.output = xml_path_;
  facts.folder = FolderOf(xml_path_);
  const Language language = ui_.language();
  std::string detail = DetailText(language, cause, facts);
  if (out_file_.is_open() && out_file_.replaces_existing()) {
    detail += messages::OutputKept(language, out_file_.in_place());
  }
  return detail;
}

std::string ConversionRun::HeaderText(int column) const {
  const TemplateLayout& layout = LayoutOf(kind_);
  if (column < 1 || column > layout.columns) return {};
  return ToUtf8(layout.header_texts[column]);
}

std::int32_t ConversionRun::FinishDocument() {
  if (mode_ == RunMode::kConvert) out_file_.Complete();
  if (mode_ == RunMode::kCheck) EndEmptyRows();
  ui_.SetProgressPosition(10);
  CloseAndQuit();
  return warnings_ == 0 ? document_count_ : -1;
}

void ConversionRun::CloseAndQuit() {
  ahead_.reset();  // its thread reads the sheet
  worksheet_.reset();
  workbook_->Close();
  workbook_.reset();
  application_->Quit();
  application_.reset();
}

void ConversionRun::ReleaseReferences() noexcept {
  ahead_.reset();
  worksheet_.reset();
  workbook_.reset();
  application_.reset();
}

std::int32_t ConversionRun::SpreadsheetFault(const SpreadsheetError& error) {
  DetailFacts facts = FactsOf(error);
  if (error.code() == SpreadsheetFailure::kCellValue) {
    facts.cell = CellName(reading_row_, reading_column_);
    // The title cell has no column header to name.
    if (recognised_ && reading_row_ >= LayoutOf(kind_).header_row) {
      facts.header = HeaderText(reading_column_);
    }
  }
  return FaultPath(CauseOf(error), std::move(facts), DescribeSpreadsheetError(error));
}

std::int32_t ConversionRun::OutputFault(const OutputFileError& error) {
  DetailFacts facts;
  if (!error.subject().empty()) facts.found = messages::Visible(ui_.language(), error.subject());
  return FaultPath(CauseOf(error), std::move(facts), error.what());
}

std::int32_t ConversionRun::FaultPath(Cause cause, DetailFacts facts, const std::string& trace) {
  ui_.Trace(trace);
  const std::string facts_cell = facts.cell;
  std::string header = facts.header;
  // The detail is made before the document is dropped: it says whether an
  // existing file was kept.
  std::string detail = DetailOf(cause, std::move(facts));
  out_file_.Discard();
  Warning warning{FirstLine(cause), std::string(CodeText(cause)), std::move(detail), facts_cell,
                  std::move(header)};
  if (mode_ == RunMode::kCheck) {
    warning.detail += messages::CheckStopped(ui_.language());
  } else if (CodeOf(cause) == WarningCode::kCellValue && recognised_ && ui_.CountOtherProblems()) {
    // A value confined to one cell: a check finds what else the workbook holds.
    warning.what = FindingWhat(ui_.language(), cause);
    warning.remedy = FindingRemedy(ui_.language(), cause);
    AddOtherProblems(warning);
  }
  ReleaseReferences();
  ui_.ShowWarning(warning);
  return -1;
}

}  // namespace tuvo
