// What a written document adds up to, for the clerk to reconcile with the
// books before importing it: the invoices, their goods or fee lines, the sum
// of the amounts and of the taxes. Read back from the document's own text
// (one element a line, as the three document writers put them), and summed
// exactly as decimals, never through floating point:
//   - VAT invoices (<Kp>): <Fp> invoices, <Sph> goods lines, the goods
//     lines' <Je> amounts; a line's tax is <Je> x <Slv> rounded to the fen
//     (0.01, half away from zero), as an invoice computes it;
//   - freight invoices (<business> with <shrmc>): <djh> invoices, <group> fee
//     lines, the invoices' <hjje> amounts and <se> taxes;
//   - motor vehicle invoices (<business> with <gfdwmc>): <djh> invoices, each
//     one line, their <bhsj> prices without tax and <zzsse> taxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/invoice_kind.h"

namespace tuvo {

// A decimal number held exactly: its digits and how many of them follow the
// point. Plain decimals and E+ notation ("1.2E+3") are taken as written.
class Decimal {
 public:
  Decimal() = default;
  // The value of `text` ("-12.50", "1E+16", " 3 " with blanks around), or
  // nothing for any other text ("180元", "13%", "1,200").
  static std::optional<Decimal> Parse(std::string_view text);

  Decimal& operator+=(const Decimal& other);
  Decimal operator*(const Decimal& other) const;
  // Rounded to `places` decimals, half away from zero.
  Decimal Rounded(int places) const;
  // "-1234.5": no exponent, no trailing zeros after the point beyond
  // `min_places` (given as "1234.50" for 2).
  std::string Text(int min_places = 0) const;

 private:
  bool negative_ = false;
  std::string digits_ = "0";  // most significant first, no leading zeros
  int scale_ = 0;             // digits after the point
};

struct DocumentTotals {
  InvoiceKind kind = InvoiceKind::kVatInvoice;
  std::int64_t invoices = 0;
  std::int64_t lines = 0;  // goods or fee lines; none for motor vehicle invoices
  Decimal amount;
  Decimal tax;
  std::int64_t not_numbers = 0;  // amounts or taxes left out: not a number
};

// The totals of the document at `path` (GBK, as written), or nothing when it
// cannot be read or is none of the three kinds.
std::optional<DocumentTotals> TotalsOfDocument(const std::string& path);

}  // namespace tuvo
