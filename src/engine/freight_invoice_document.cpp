#include "engine/freight_invoice_document.h"

#include "engine/conversion_run.h"
#include "engine/messages.h"

namespace tuvo {
namespace {

constexpr std::int32_t kFirstDataRow = 3;
constexpr int kFirstFeeColumn = 16;
constexpr int kLastColumn = 18;

// Index c: the element line of column c.
constexpr ElementTags kElements[] = {
    {},
    {"  <djh>", "</djh >"},
    {"  <fpdm>", "</fpdm>"},
    {"  <fphm>", "</fphm>"},
    {"  <shrmc>", "</shrmc>"},
    {"  <shrsbh>", "</shrsbh>"},
    {"  <fhrmc>", "</fhrmc>"},
    {"  <fhrsbh>", "</fhrsbh>"},
    {"  <spfmc>", "</spfmc>"},
    {"  <spfsbh>", "</spfsbh>"},
    {"  <hjje>", "</hjje>"},
    {"  <slv>", "</slv>"},
    {"  <se>", "</se>"},
    {"  <jshj>", "</jshj>"},
    {"  <skr>", "</skr>"},
    {"  <fhr>", "</fhr>"},
    {"   <xh>", "</xh>"},
    {"   <xmmc>", "</xmmc>"},
    {"   <je>", "</je>"},
};

// Runs the cell-text path for columns first to 18 of `row` and writes their
// lines, the group block's start before column 16 and its end after column 18.
bool WriteColumns(ConversionRun& run, std::int32_t row, int first) {
  for (int column = first; column <= kLastColumn; ++column) {
    if (!run.PrepareCellValue(row, column)) return false;
    if (column == kFirstFeeColumn) run.WriteLine("  <group>");
    run.WriteElement(kElements[column]);
    if (column == kLastColumn) run.WriteLine("  </group>");
  }
  return true;
}

}  // namespace

std::int32_t WriteFreightInvoiceDocument(ConversionRun& run) {
  run.WriteLine(R"(<?xml version="1.0" encoding="gbk"?>)");
  run.WriteLine("<business>");

  for (std::int64_t r = kFirstDataRow; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    const bool no_consignee_name = run.IsCellEmpty(row, 4);  // flag1: column 4
    const bool no_consignee_id = run.IsCellEmpty(row, 5);    // flag2: column 5
    if (!no_consignee_name) {                                // a document row
      run.CountDocument();
      if (row > kFirstDataRow) run.WriteLine(" </body>");
      run.WriteLine(" <body>");
      if (!WriteColumns(run, row, 1)) return -1;
    } else if (no_consignee_id && row > kFirstDataRow) {  // a fee row
      if (!WriteColumns(run, row, kFirstFeeColumn)) return -1;
    } else if (!run.NameMissing(row, 4, 5)) {
      return -1;
    }
  }
  run.WriteLine(" </body>");
  run.WriteLine("</business>");
  return run.FinishDocument();
}

}  // namespace tuvo
