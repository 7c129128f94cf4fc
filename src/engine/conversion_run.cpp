#include "engine/conversion_run.h"

#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <vector>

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

// The detail key of a spreadsheet failure.
std::string_view SpreadsheetFaultKey(const SpreadsheetError& error) {
  switch (error.code()) {
    case SpreadsheetFailure::kCannotOpen:
      switch (error.finding()) {
        case FileFinding::kMissing:
          return "workbook-missing";
        case FileFinding::kNoPermission:
          return "workbook-no-permission";
        case FileFinding::kFolder:
          return "workbook-is-folder";
        case FileFinding::kNotAFile:
          return "workbook-not-a-file";
        default:
          return "workbook-unreadable";
      }
    case SpreadsheetFailure::kNotAWorkbook:
      switch (error.finding()) {
        case FileFinding::kEmpty:
          return "not-a-workbook.empty";
        case FileFinding::kText:
          return "not-a-workbook.text";
        case FileFinding::kHtml:
          return "not-a-workbook.html";
        case FileFinding::kPdf:
          return "not-a-workbook.pdf";
        case FileFinding::kZip:
          return "not-a-workbook.zip";
        default:
          return "not-a-workbook";
      }
    case SpreadsheetFailure::kUnsupported:
      return error.finding() == FileFinding::kOlderThanExcel5 ? "workbook-too-old"
                                                              : "workbook-unsupported";
    case SpreadsheetFailure::kCorrupt:
      return "workbook-damaged";
    case SpreadsheetFailure::kEncrypted:
      return "workbook-encrypted";
    case SpreadsheetFailure::kTooLarge:
      return "workbook-too-large";
    case SpreadsheetFailure::kNotAWorksheet:
      return "not-a-worksheet";
    case SpreadsheetFailure::kCellValue:
      return error.found().empty() ? "cell-value.unknown" : "cell-value";
    case SpreadsheetFailure::kUnavailable:
    case SpreadsheetFailure::kCallFailed:
      break;
  }
  return "internal-error";
}

std::string_view OutputFaultKey(platform::FileProblem problem) {
  switch (problem) {
    case platform::FileProblem::kFolderMissing:
      return "output-folder-missing";
    case platform::FileProblem::kNoPermission:
      return "output-no-permission";
    case platform::FileProblem::kNoSpace:
      return "output-disk-full";
    case platform::FileProblem::kIsFolder:
      return "output-is-folder";
    case platform::FileProblem::kIsWorkbook:
      return "output-is-workbook";
    case platform::FileProblem::kNoReader:
      return "output-no-reader";
    case platform::FileProblem::kReadOnly:
      return "output-read-only";
    case platform::FileProblem::kInUse:
      return "output-in-use";
    case platform::FileProblem::kReservedName:
      return "output-reserved-name";
    case platform::FileProblem::kForbiddenCharacter:
      return "output-forbidden-character";
    case platform::FileProblem::kNone:
    case platform::FileProblem::kOther:
      break;
  }
  return "output-failed";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet) {
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  ConversionRun run(excel_path, xml_path, ui, spreadsheet);
  return run.Execute();
}

std::int32_t CheckWorkbook(const std::string& excel_path, UserInterface& ui,
                           const SpreadsheetFactory& spreadsheet) {
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  static const std::string kNoOutput;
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
    return FaultPath("internal-error", {}, std::string("unexpected failure: ") + error.what());
  } catch (...) {
    return FaultPath("internal-error", {}, "unexpected failure of an unknown type");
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
    messages::DetailFacts facts;
    facts.found = messages::Visible(ui_.language(), ToUtf8(masterplate_[0]));
    Warn(messages::kUnknownTitle, "unknown-title", std::move(facts));
    CloseAndQuit();
    return -1;
  }
  kind_ = layout->kind;
  recognised_ = true;
  for (int column = 1; column <= layout->columns; ++column) {
    ReadCellText(layout->header_row, column, masterplate_[column]);
  }
  // The header-failure path: a wrong header and a sheet without invoice rows
  // are warned about. The output file is not touched. A check warns about
  // each wrong column and goes on to the rows.
  const bool checking = mode_ == RunMode::kCheck;
  if (CheckTemplateHeader(kind_, masterplate_, ui_, {excel_path_, sheet_name_}, checking) != 1) {
    ++warnings_;
    if (!checking) {
      CloseAndQuit();
      return -1;
    }
  }
  if (row_count_ < layout->minimum_rows) {
    messages::DetailFacts facts;
    facts.title = ToUtf8(layout->title);
    facts.row = std::to_string(layout->first_data_row);
    Warn(messages::kNoInvoiceRows, "no-invoice-rows", std::move(facts));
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
  if (mode_ == RunMode::kCheck) {
    worksheet_->ReadCellText(row, column, text_);
    return text_.empty();
  }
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
  if (mode_ == RunMode::kCheck) {
    worksheet_->ReadCellText(row, column, text_);
    value_.clear();
    AppendEscapedGbk(text_, value_);
  } else {
    ReadOutputBytes(row, column, value_);
  }
  if (!CheckFieldLength(kind_, value_, column)) {
    const int limit = FieldLimit(kind_, column);
    messages::DetailFacts facts;
    facts.cell = CellName(row, column);
    facts.header = HeaderText(column);
    facts.bytes = std::to_string(value_.size());
    facts.limit = std::to_string(limit);
    Warn(messages::FieldTooLong(row, column, limit), "field-too-long", std::move(facts));
    if (mode_ == RunMode::kConvert) {
      AbortConversion();
      return false;
    }
  }
  if (mode_ == RunMode::kCheck) AdviseOn(row, column);
  return true;
}

void ConversionRun::AdviseOn(std::int32_t row, int column) {
  std::vector<Advice> advice;
  advice_->Examine(row, column, text_, !text_.empty() && worksheet_->HoldsNumber(row, column),
                   advice);
  for (Advice& piece : advice) {
    piece.facts.cell = CellName(row, piece.column);
    piece.facts.header = HeaderText(piece.column);
    std::string detail = DetailOf(piece.key, std::move(piece.facts));
    ui_.ShowAdvice({messages::AdviceText(piece.key, row, piece.column), std::string(piece.key),
                    std::move(detail), CellName(row, piece.column)});
  }
}

void ConversionRun::WriteElement(const ElementTags& tags) {
  if (mode_ == RunMode::kConvert) out_file_.WriteLine(tags.before, value_, tags.after);
}

void ConversionRun::OverwriteAt(std::uint64_t offset, std::string_view bytes) {
  if (mode_ == RunMode::kConvert) out_file_.OverwriteAt(offset, bytes);
}

bool ConversionRun::NameMissing(std::int32_t row, int name_column, int other_column) {
  messages::DetailFacts facts;
  facts.cell = CellName(row, name_column);
  facts.header = HeaderText(name_column);
  facts.row = std::to_string(row);
  std::string_view key = "name-missing.every-row";
  if (other_column != 0) {
    key = row == LayoutOf(kind_).first_data_row ? "name-missing.first-row" : "name-missing";
    facts.other_cell = CellName(row, other_column);
    facts.other_header = HeaderText(other_column);
  }
  Warn(messages::BuyerNameMissing(row), key, std::move(facts));
  if (mode_ == RunMode::kCheck) return true;
  AbortConversion();
  return false;
}

std::int32_t ConversionRun::AbortConversion() {
  out_file_.Discard();
  CloseAndQuit();
  return -1;
}

void ConversionRun::Warn(std::string_view text, std::string_view key, messages::DetailFacts facts) {
  ++warnings_;
  std::string cell = facts.cell;
  ui_.ShowWarning({std::string(text), std::string(messages::CodeOf(key)),
                   DetailOf(key, std::move(facts)), std::move(cell)});
}

std::string ConversionRun::DetailOf(std::string_view key, messages::DetailFacts facts) const {
  facts.file = excel_path_;
  facts.sheet = sheet_name_;
  facts.output = xml_path_;
  facts.folder = FolderOf(xml_path_);
  const Language language = ui_.language();
  std::string detail = messages::Detail(language, key, facts);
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
  messages::DetailFacts facts;
  if (error.code() == SpreadsheetFailure::kCellValue) {
    facts.cell = CellName(reading_row_, reading_column_);
    // The title cell has no column header to name.
    if (recognised_ && reading_row_ >= LayoutOf(kind_).header_row) {
      facts.header = HeaderText(reading_column_);
    }
  }
  facts.found = error.found();
  return FaultPath(SpreadsheetFaultKey(error), std::move(facts), DescribeSpreadsheetError(error));
}

std::int32_t ConversionRun::OutputFault(const OutputFileError& error) {
  messages::DetailFacts facts;
  std::string_view key = OutputFaultKey(error.problem());
  if (!error.subject().empty()) {
    facts.found = messages::Visible(ui_.language(), error.subject());
    // A whole name at fault: it ends in a space or ".".
    if (error.problem() == platform::FileProblem::kForbiddenCharacter && error.subject().size() > 1)
      key = "output-forbidden-character.name-end";
  }
  return FaultPath(key, std::move(facts), error.what());
}

std::int32_t ConversionRun::FaultPath(std::string_view key, messages::DetailFacts facts,
                                      const std::string& cause) {
  ui_.Trace(cause);
  const std::string facts_cell = facts.cell;
  // The detail is made before the document is dropped: it says whether an
  // existing file was kept.
  std::string detail = DetailOf(key, std::move(facts));
  out_file_.Discard();
  ReleaseReferences();
  std::string cell = facts_cell;
  ui_.ShowWarning({std::string(messages::kFault), std::string(messages::CodeOf(key)),
                   std::move(detail), std::move(cell)});
  return -1;
}

}  // namespace tuvo
