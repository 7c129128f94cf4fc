// What a written document adds up to, for the clerk to reconcile with the
// books before importing it: the invoices, their goods or fee lines, the sum
// of the amounts and of the taxes. Summed while the document is written, from
// each value as the document holds it (escaped GBK), and exactly as decimals,
// never through floating point; which columns count is the template's row
// (invoice_kind.h):
//   - VAT invoices (<Kp>): <Fp> invoices, <Sph> goods lines, the goods
//     lines' <Je> amounts; a line's tax is <Je> x <Slv> rounded to the fen
//     (0.01, half away from zero), as an invoice computes it;
//   - freight invoices: <djh> invoices, <group> fee lines, the invoices'
//     <hjje> amounts and <se> taxes;
//   - motor vehicle invoices: <djh> invoices, each one line, their <bhsj>
//     prices without tax and <zzsse> taxes.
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
  // Digits below kSmallLimit are held as a number (`small_`), others as
  // text (`digits_`); the arithmetic on the text is the reference the
  // number's must agree with, and takes over where the number would overflow.
  static constexpr std::uint64_t kSmallLimit = 1'000'000'000'000'000'000u;  // 10^18
  // Holds the digits as text from now on.
  void MakeBig();
  // The digits, most significant first, no leading zeros.
  std::string Digits() const;

  bool negative_ = false;
  bool big_ = false;
  std::uint64_t small_ = 0;  // the digits, while !big_
  std::string digits_;       // the digits, once big_: most significant first, no leading zeros
  int scale_ = 0;            // digits after the point
};

struct DocumentTotals {
  InvoiceKind kind = InvoiceKind::kVatInvoice;
  std::int64_t invoices = 0;
  std::int64_t lines = 0;  // goods or fee lines; none for motor vehicle invoices
  Decimal amount;
  Decimal tax;
  std::int64_t not_numbers = 0;  // amounts or taxes left out: not a number
};

// The totals of one document, taken value by value as its writer writes them.
class RunningTotals {
 public:
  explicit RunningTotals(const TemplateLayout& layout);
  // The value of column `column` (1 to N) of the template, as the document
  // holds it, in the order the document holds them.
  void Take(int column, std::string_view value) {
    if ((counted_ >> column) & 1u) TakeCounted(column, value);
  }
  const DocumentTotals& totals() const { return totals_; }

 private:
  void TakeCounted(int column, std::string_view value);
  void Add(Decimal& sum, std::string_view text);

  // Bit c set for each column c the totals look at.
  std::uint32_t counted_ = 0;

  const TemplateLayout& layout_;
  DocumentTotals totals_;
  std::optional<Decimal> line_amount_;  // a VAT goods line's <Je>, until its <Slv>
};

}  // namespace tuvo
