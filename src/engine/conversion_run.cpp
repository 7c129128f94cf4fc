#include "engine/conversion_run.h"

#include <atomic>
#include <exception>
#include <string>
#include <vector>

#include "engine/convert_to_xml.h"
#include "engine/freight_invoice_document.h"
#include "engine/messages.h"
#include "engine/template_check.h"
#include "engine/vat_invoice_document.h"
#include "engine/vehicle_invoice_document.h"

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

}  // namespace

std::int32_t ConvertToXml(const std::string& excel_path, const std::string& xml_path,
                          UserInterface& ui, const SpreadsheetFactory& spreadsheet) {
  const RunGuard guard;
  if (!guard.acquired()) return -1;
  ConversionRun run(excel_path, xml_path, ui, spreadsheet);
  return run.Execute();
}

ConversionRun::ConversionRun(const std::string& excel_path, const std::string& xml_path,
                             UserInterface& ui, const SpreadsheetFactory& spreadsheet)
    : excel_path_(excel_path), xml_path_(xml_path), ui_(ui), spreadsheet_(spreadsheet) {}

ConversionRun::~ConversionRun() { ReleaseReferences(); }

std::int32_t ConversionRun::Execute() {
  try {
    return Run();
  } catch (const SpreadsheetError& error) {
    return FaultPath(FileOnFault::kKeepWritten, DescribeSpreadsheetError(error));
  } catch (const OutputFileError& error) {
    return FaultPath(FileOnFault::kEmpty, error.what());
  } catch (const std::exception& error) {
    return FaultPath(FileOnFault::kKeepWritten, std::string("unexpected failure: ") + error.what());
  } catch (...) {
    return FaultPath(FileOnFault::kKeepWritten, "unexpected failure of an unknown type");
  }
}

std::int32_t ConversionRun::Run() {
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
  row_count_ = worksheet_->UsedRangeRowCount();
  progress_interval_ = row_count_ / 10 + 1;
  document_count_ = 0;

  ReadCellText(1, 1, masterplate_[0]);
  const TemplateLayout* layout = FindLayoutByTitle(masterplate_[0]);
  if (layout == nullptr) {
    ui_.ShowWarning(std::string(messages::kUnknownTitle));
    CloseAndQuit();
    return -1;
  }
  kind_ = layout->kind;
  for (int column = 1; column <= layout->columns; ++column) {
    ReadCellText(layout->header_row, column, masterplate_[column]);
  }
  // The header-failure path: a wrong header has been warned about; too few
  // rows are not reported. The output file is not touched.
  if (CheckTemplateHeader(kind_, masterplate_, ui_) != 1 || row_count_ < layout->minimum_rows) {
    CloseAndQuit();
    return -1;
  }
  out_file_.Open(xml_path_, excel_path_);
  return WriteDocument();
}

std::int32_t ConversionRun::WriteDocument() {
  switch (kind_) {
    case InvoiceKind::kVatInvoice:
      return WriteVatInvoiceDocument(*this);
    case InvoiceKind::kFreightInvoice:
      return WriteFreightInvoiceDocument(*this);
    case InvoiceKind::kVehicleInvoice:
      return WriteVehicleInvoiceDocument(*this);
  }
  return -1;
}

void ConversionRun::ApplyProgressRule(std::int32_t row) {
  if (row % progress_interval_ == 0) {
    ui_.SetProgressStep(1);
    ui_.StepProgress();
  }
}

void ConversionRun::ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) {
  worksheet_->ReadCellText(row, column, text);
}

bool ConversionRun::IsCellEmpty(std::int32_t row, std::int32_t column) {
  // Escaped GBK is empty exactly when the text is; reading it so lets a reader
  // that makes the bytes ahead serve every read of a data row.
  worksheet_->ReadCellOutputText(row, column, flag_);
  return flag_.empty();
}

bool ConversionRun::PrepareCellValue(std::int32_t row, int column) {
  worksheet_->ReadCellOutputText(row, column, value_);
  if (!CheckFieldLength(kind_, value_, column)) {
    AbortWithWarning(messages::FieldTooLong(row, column, FieldLimit(kind_, column)));
    return false;
  }
  return true;
}

void ConversionRun::WriteElement(const ElementTags& tags) {
  out_file_.WriteLine(tags.before, value_, tags.after);
}

std::int32_t ConversionRun::AbortWithWarning(const std::string& text) {
  ui_.ShowWarning(text);
  return AbortConversion();
}

std::int32_t ConversionRun::AbortConversion() {
  out_file_.Empty();
  CloseAndQuit();
  return -1;
}

std::int32_t ConversionRun::FinishDocument() {
  out_file_.Complete();
  ui_.SetProgressPosition(10);
  CloseAndQuit();
  return document_count_;
}

void ConversionRun::CloseAndQuit() {
  worksheet_.reset();
  workbook_->Close();
  workbook_.reset();
  application_->Quit();
  application_.reset();
}

void ConversionRun::ReleaseReferences() noexcept {
  worksheet_.reset();
  workbook_.reset();
  application_.reset();
}

std::int32_t ConversionRun::FaultPath(FileOnFault file, const std::string& cause) {
  std::vector<std::string> causes{cause};
  if (file == FileOnFault::kEmpty) {
    try {
      out_file_.Empty();
    } catch (const OutputFileError& error) {
      causes.emplace_back(error.what());
    }
  } else if (std::string close_cause = out_file_.CloseKeepingWritten(); !close_cause.empty()) {
    causes.push_back(std::move(close_cause));
  }
  ReleaseReferences();
  ui_.ShowWarning(std::string(messages::kFault));
  for (const std::string& text : causes) ui_.Trace(text);
  return -1;
}

}  // namespace tuvo
