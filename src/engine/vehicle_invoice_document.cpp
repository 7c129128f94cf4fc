/*
 * Turns the data rows of the sheet, in order, into one body block apiece, and stops with -1 as
 * soon as a missing name or a cell value is refused.
 */
#include "engine/vehicle_invoice_document.h"

#include "engine/conversion_run.h"

namespace tuvo {
namespace {}  // namespace

std::int32_t WriteVehicleInvoiceDocument(ConversionRun& run) {
  const TemplateLayout& layout = LayoutOf(InvoiceKind::kVehicleInvoice);
  run.WriteLine(R"(<?xml version="1.0" encoding="gbk"?>)");
  run.WriteLine("<business>");

  // r is 64-bit, so ++r gets past even the largest 32-bit row number without overflow.
  for (std::int64_t r = layout.first_data_row; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    if (run.IsCellEmpty(row, layout.name_column)) {  // flag1
      if (!run.NameMissing(row, layout.name_column, layout.line_column)) return -1;
      continue;
    }
    run.CountDocument();
    for (int column = 1; column <= layout.columns; ++column) {
      if (!run.PrepareCellValue(row, column)) return -1;
      // The opening tag waits until column 1 has been prepared, so a row refused there leaves no
      // open body behind.
      if (column == 1) run.WriteLine(" <body>");
      run.WriteElement(layout.elements[column]);
      if (column == layout.columns) run.WriteLine(" </body>");
    }
  }
  run.WriteLine("</business>");
  return run.FinishDocument();
}

}  // namespace tuvo
