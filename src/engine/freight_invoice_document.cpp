#include "engine/freight_invoice_document.h"

#include "engine/conversion_run.h"

namespace tuvo {
namespace {

// Runs the cell-text path for columns `first` to the last of `row` and writes
// their lines, the group block's start before the first fee column and its end
// after the last column.
bool WriteColumns(ConversionRun& run, const TemplateLayout& layout, std::int32_t row, int first) {
  for (int column = first; column <= layout.columns; ++column) {
    if (!run.PrepareCellValue(row, column)) return false;
    if (column == layout.first_line_column) run.WriteLine("  <group>");
    run.WriteElement(layout.elements[column]);
    if (column == layout.columns) run.WriteLine("  </group>");
  }
  return true;
}

}  // namespace

std::int32_t WriteFreightInvoiceDocument(ConversionRun& run) {
  const TemplateLayout& layout = LayoutOf(InvoiceKind::kFreightInvoice);
  const std::int32_t first = layout.first_data_row;
  run.WriteLine(R"(<?xml version="1.0" encoding="gbk"?>)");
  run.WriteLine("<business>");

  for (std::int64_t r = first; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    const bool no_consignee_name = run.IsCellEmpty(row, layout.name_column);  // flag1
    const bool no_consignee_id = run.IsCellEmpty(row, layout.line_column);    // flag2
    if (!no_consignee_name) {                                                 // a document row
      run.CountDocument();
      if (row > first) run.WriteLine(" </body>");
      run.WriteLine(" <body>");
      if (!WriteColumns(run, layout, row, 1)) return -1;
    } else if (no_consignee_id && row > first) {  // a fee row
      if (!WriteColumns(run, layout, row, layout.first_line_column)) return -1;
    } else if (!run.NameMissing(row, layout.name_column, layout.line_column)) {
      return -1;
    }
  }
  run.WriteLine(" </body>");
  run.WriteLine("</business>");
  return run.FinishDocument();
}

}  // namespace tuvo
