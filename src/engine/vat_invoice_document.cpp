/*
 * Turns the data rows of a VAT invoice sheet into one XML document, line by line through the run.
 * A row with a buyer name opens an invoice and carries its first goods line; rows below it without
 * name and tax number add further goods lines. An invoice is therefore closed only when the next
 * one starts or the rows end, and the invoice count is written over its placeholder last.
 */
#include "engine/vat_invoice_document.h"

#include "engine/conversion_run.h"
#include "engine/output_file.h"

namespace tuvo {
namespace {

// An invoice's own columns come first; a goods line's run from the layout's
// first line column to the last, inside the goods block.

constexpr std::int32_t kLargestCount = 9'999'999;

}  // namespace

// Begins and ends with its own CR LF because it overwrites bytes in place instead of passing
// through WriteLine. A count of 12 gives 18 bytes, 16 fixed and two digits.
std::string VatCountRewrite(std::int32_t count) {
  if (count < 0 || count > kLargestCount) {
    throw OutputFileError(platform::FileProblem::kOther,
                          "the invoice count " + std::to_string(count) +
                              " does not fit the seven digits of the count line");
  }
  return "\r\n <Zsl>" + std::to_string(count) + "</Zsl>\r\n";
}

std::int32_t WriteVatInvoiceDocument(ConversionRun& run) {
  const TemplateLayout& layout = LayoutOf(InvoiceKind::kVatInvoice);
  const std::int32_t first = layout.first_data_row;
  run.WriteLine(R"(<?xml version="1.0" encoding="GBK" ?>)");
  run.WriteLine("<Kp>");
  run.WriteLine(" <Fpxx>");
  run.WriteLine(kVatCountPlaceholderLine);
  run.WriteLine(" <Fpsj>");

  // The counter is 64 bits wide so that stepping past a row_count at the 32-bit maximum cannot
  // overflow.
  for (std::int64_t r = first; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    const bool no_buyer_name = run.IsCellEmpty(row, layout.name_column);        // flag1
    const bool no_buyer_tax_number = run.IsCellEmpty(row, layout.line_column);  // flag2
    if (!no_buyer_name) {                                                       // an invoice row
      run.CountDocument();
      // Closes the invoice before this one; the first data row has none to close.
      if (row > first) {
        run.WriteLine("  </Spxx>");
        run.WriteLine(" </Fp>");
      }
      for (int column = 1; column <= layout.columns; ++column) {
        // WriteElement is given only the tags, so the value must be prepared just before it.
        if (!run.PrepareCellValue(row, column)) return -1;
        if (column == 1) run.WriteLine(" <Fp>");
        run.WriteElement(layout.elements[column]);
        // The goods block stays open after this row, so that goods rows can follow.
        if (column == layout.first_line_column - 1) {
          run.WriteLine("  <Spxx>");
          run.WriteLine("   <Sph>");
        } else if (column == layout.columns) {
          run.WriteLine("   </Sph>");
        }
      }
    } else if (no_buyer_tax_number && row > first) {  // a goods row
      run.WriteLine("   <Sph>");
      for (int column = layout.first_line_column; column <= layout.columns; ++column) {
        if (!run.PrepareCellValue(row, column)) return -1;
        run.WriteElement(layout.elements[column]);
      }
      run.WriteLine("   </Sph>");
    } else if (!run.NameMissing(row, layout.name_column, layout.line_column)) {  // a faulty row
      // Reached when the row has a tax number but no name, or is the first data row without a
      // name; a true result from NameMissing goes on to the next row.
      return -1;
    }
  }
  run.WriteLine("  </Spxx>");
  run.WriteLine(" </Fp>");
  run.WriteLine(" </Fpsj>");
  run.WriteLine(" </Fpxx>");
  run.WriteLine("</Kp>");
  // The count is known only after the last row, and must be in place before the document is
  // finished.
  run.OverwriteAt(kVatCountRewriteOffset, VatCountRewrite(run.document_count()));
  return run.FinishDocument();
}

}  // namespace tuvo
