#include "engine/vat_invoice_document.h"

#include "engine/conversion_run.h"
#include "engine/messages.h"
#include "engine/output_file.h"

namespace tuvo {
namespace {

constexpr std::int32_t kFirstDataRow = 5;

// Index c: the element line of column c.
constexpr ElementTags kElements[] = {
    {},
    {"  <Djh>", "</Djh >"},
    {"  <Gfmc>", "</Gfmc>"},
    {"  <Gfsh>", "</Gfsh>"},
    {"  <Gfyhzh>", "</Gfyhzh>"},
    {"  <Gfdzdh>", "</Gfdzdh>"},
    {"  <Bz>", "</Bz>"},
    {"  <Fhr>", "</Fhr>"},
    {"  <Skr>", "</Skr>"},
    {"    <Xh>", "</Xh>"},
    {"    <Spmc>", "</Spmc>"},
    {"    <Ggxh>", "</Ggxh>"},
    {"    <Jldw>", "</Jldw>"},
    {"    <Dj>", "</Dj>"},
    {"    <Sl>", "</Sl>"},
    {"    <Je>", "</Je>"},
    {"    <Slv>", "</Slv>"},
};

constexpr std::int32_t kLargestCount = 9'999'999;

}  // namespace

std::string VatCountRewrite(std::int32_t count) {
  if (count < 0 || count > kLargestCount) {
    throw OutputFileError(platform::FileProblem::kOther,
                          "the invoice count " + std::to_string(count) +
                              " does not fit the seven digits of the count line");
  }
  return "\r\n <Zsl>" + std::to_string(count) + "</Zsl>\r\n";
}

std::int32_t WriteVatInvoiceDocument(ConversionRun& run) {
  run.WriteLine(R"(<?xml version="1.0" encoding="GBK" ?>)");
  run.WriteLine("<Kp>");
  run.WriteLine(" <Fpxx>");
  run.WriteLine(kVatCountPlaceholderLine);
  run.WriteLine(" <Fpsj>");

  for (std::int64_t r = kFirstDataRow; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    const bool no_buyer_name = run.IsCellEmpty(row, 2);        // flag1: column 2
    const bool no_buyer_tax_number = run.IsCellEmpty(row, 3);  // flag2: column 3
    if (!no_buyer_name) {                                      // an invoice row
      run.CountDocument();
      if (row > kFirstDataRow) {
        run.WriteLine("  </Spxx>");
        run.WriteLine(" </Fp>");
      }
      for (int column = 1; column <= 16; ++column) {
        if (!run.PrepareCellValue(row, column)) return -1;
        if (column == 1) run.WriteLine(" <Fp>");
        run.WriteElement(kElements[column]);
        if (column == 8) {
          run.WriteLine("  <Spxx>");
          run.WriteLine("   <Sph>");
        } else if (column == 16) {
          run.WriteLine("   </Sph>");
        }
      }
    } else if (no_buyer_tax_number && row > kFirstDataRow) {  // a goods row
      run.WriteLine("   <Sph>");
      for (int column = 9; column <= 16; ++column) {
        if (!run.PrepareCellValue(row, column)) return -1;
        run.WriteElement(kElements[column]);
      }
      run.WriteLine("   </Sph>");
    } else if (!run.NameMissing(row, 2, 3)) {  // a faulty row
      return -1;
    }
  }
  run.WriteLine("  </Spxx>");
  run.WriteLine(" </Fp>");
  run.WriteLine(" </Fpsj>");
  run.WriteLine(" </Fpxx>");
  run.WriteLine("</Kp>");
  run.OverwriteAt(kVatCountRewriteOffset, VatCountRewrite(run.document_count()));
  return run.FinishDocument();
}

}  // namespace tuvo
