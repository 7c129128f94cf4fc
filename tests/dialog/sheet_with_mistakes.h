// A VAT sheet with two problems and a piece of advice, for the tests of the
// window's check.
#pragma once

#include <string>

#include "engine/invoice_kind.h"
#include "support/fake_spreadsheet.h"

namespace tuvo::testing {

// A VAT sheet of three invoices: an amount that is not price x quantity in
// row 6 (advice), an invoice number over its 20 bytes in row 7 and a buyer
// name missing beside a filled tax number in row 5 (problems).
inline void FillSheetWithMistakes(FakeSpreadsheet& fake) {
  const tuvo::TemplateLayout& layout = tuvo::LayoutOf(tuvo::InvoiceKind::kVatInvoice);
  fake.SetCell(1, 1, std::u16string(layout.title));
  for (int c = 1; c <= layout.columns; ++c) {
    fake.SetCell(layout.header_row, c, std::u16string(layout.header_texts[c]));
  }
  const auto row = [&](int r, const std::u16string& number, const std::u16string& buyer,
                       const std::u16string& amount) {
    fake.SetRow(r, {number, buyer, u"9100", u"", u"", u"", u"", u"", u"1", u"办公用品", u"", u"个",
                    u"1.5", u"2", amount, u"0.17"});
  };
  row(5, u"N1", u"", u"3");
  row(6, u"N2", u"购方二", u"5");
  row(7, u"012345678901234567890", u"购方三", u"3");
}

}  // namespace tuvo::testing
