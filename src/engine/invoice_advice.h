// Advice of a check: what a conversion lets through but the tax software or
// the tax office would likely reject. The columns come from the layout's
// roles (invoice_kind.h); the texts are their causes' rows (causes.inc).
//   - a taxpayer identification number of 18 characters whose check character
//     is wrong (unified social credit code, GB 32100-2015; an 18-digit
//     resident identity number with a right check character passes);
//   - an identification number, account or code stored as a number (shown in
//     E+ notation; its leading zeros are lost);
//   - an amount that differs from unit price x quantity by more than 0.01;
//   - a rate outside 0 to 1; a price, quantity, amount or rate not a number;
//   - characters code page 936 cannot hold, which the file carries as "?";
// and, row by row:
//   - an invoice row whose detail columns (the first goods or fee line) are
//     all empty, in the kinds whose invoices have detail rows;
//   - an invoice row with the document number (单据号) of the invoice right
//     above it: a detail row whose name was filled, which makes an extra
//     invoice and splits that one in two;
//   - a document number that an earlier invoice already has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/causes.h"
#include "engine/invoice_kind.h"

namespace tuvo {

struct Advice {
  Cause cause;
  int column;         // the cell the advice is about, in the row examined
  DetailFacts facts;  // what was found and what was expected
};

class InvoiceAdvice {
 public:
  explicit InvoiceAdvice(InvoiceKind kind);

  // Examines `text`, the value of cell (row, column) as the conversion reads
  // it; `stored_as_number` when the workbook holds a number there. Appends the
  // advice to `out`. The values of a row come in column order, so that an
  // amount is compared with the price and quantity examined before it.
  void Examine(std::int32_t row, int column, std::u16string_view text, bool stored_as_number,
               std::vector<Advice>& out);

  // Examines data row `row` as a whole before its values: cells[c] is the
  // text of column c (1 to N). `invoice_row` when the row starts an invoice
  // (its name column is filled). Appends the row's advice. Keeps one 64-bit
  // digest and a row per document number, nothing else of a row.
  void ExamineRow(std::int32_t row, const Masterplate& cells, bool invoice_row,
                  std::vector<Advice>& out);

 private:
  const TemplateLayout& layout_;
  std::u16string last_number_;  // the invoice above
  std::int32_t last_invoice_row_ = 0;
  std::unordered_map<std::uint64_t, std::int32_t> numbers_;  // number digest -> first row
  std::int32_t row_ = 0;                                     // the row of price_ and quantity_
  std::optional<double> price_;
  std::optional<double> quantity_;
};

// The check character of a unified social credit code whose first 17
// characters are `first17`, or 0 when one of them is not a code character
// (0-9 and the capitals other than I, O, Z, S, V).
char16_t CreditCodeCheckCharacter(std::u16string_view first17);

// True for 17 digits followed by the right check character of a resident
// identity number (0-9 or X, ISO 7064 MOD 11-2).
bool IsResidentIdentityNumber(std::u16string_view text);

// The value of a plain decimal: an optional sign, digits, a point and digits
// ("12", "-0.5", ".5"); nothing for any other text (E+ notation, "13%",
// thousands separators, currency signs).
std::optional<double> PlainNumber(std::u16string_view text);

// True for a number the way a numeric cell shows in E+ notation ("9.14403001234568E+17").
bool IsExponentNotation(std::u16string_view text);

}  // namespace tuvo
