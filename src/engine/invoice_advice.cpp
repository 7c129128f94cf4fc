/*
 * Checks cell texts against what their column's role requires and appends advice, without changing
 * a value. ExamineRow looks at an invoice row as a whole and remembers document numbers across
 * rows, while Examine takes single values and remembers the current row's price and quantity. Rows
 * must come in sheet order, and columns from left to right, for both memories to compare with the
 * right earlier values.
 */
#include "engine/invoice_advice.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/causes.h"
#include "engine/cell_name.h"
#include "engine/gbk.h"
#include "engine/utf8.h"

namespace tuvo {
namespace {

// The characters of a unified social credit code, by value (GB 32100-2015).
constexpr std::u16string_view kCodeCharacters = u"0123456789ABCDEFGHJKLMNPQRTUWXY";
// Each weight is three times the one before, modulo 31: 27 x 3 = 81 gives 19.
constexpr int kCreditCodeWeights[17] = {1,  3,  9,  27, 19, 26, 16, 17, 20,
                                        29, 25, 13, 8,  24, 10, 30, 28};
// Powers of 2 modulo 11, falling from 2^17 (7) to 2^1 (2).
constexpr int kIdentityWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr std::u16string_view kIdentityCheck = u"10X98765432";

// The greatest difference between an amount and unit price x quantity that
// rounding to cents explains.
constexpr double kAmountTolerance = 0.01 + 1e-9;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsNumberRole(ColumnRole role) {
  return role == ColumnRole::kUnitPrice || role == ColumnRole::kQuantity ||
         role == ColumnRole::kAmount || role == ColumnRole::kRate || role == ColumnRole::kMoney;
}

std::string Cents(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The characters of `text` that code page 936 cannot hold, as UTF-8.
std::string CharactersOutsideGbk(std::u16string_view text) {
  std::u16string outside;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (GbkCode(unit) != 0) continue;
    outside += unit;
    // A surrogate pair is one character.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      outside += text[++i];
    }
  }
  return ToUtf8(outside);
}

}  // namespace

char16_t CreditCodeCheckCharacter(std::u16string_view first17) {
  if (first17.size() != 17) return 0;
  int sum = 0;
  for (std::size_t i = 0; i < 17; ++i) {
    const std::size_t value = kCodeCharacters.find(first17[i]);
    if (value == std::u16string_view::npos) return 0;
    sum += static_cast<int>(value) * kCreditCodeWeights[i];
  }
  // The check character brings the weighted sum to a multiple of 31: a sum of 33 leaves 2, so the
  // value is 29, which is X. The outer modulo turns 31, for a remainder of 0, into 0; index 31
  // would be past the last character.
  return kCodeCharacters[static_cast<std::size_t>((31 - sum % 31) % 31)];
}

bool IsResidentIdentityNumber(std::u16string_view text) {
  if (text.size() != 18) return false;
  int sum = 0;
  for (std::size_t i = 0; i < 17; ++i) {
    if (!IsDigit(text[i])) return false;
    sum += (text[i] - u'0') * kIdentityWeights[i];
  }
  return text[17] == kIdentityCheck[static_cast<std::size_t>(sum % 11)];
}

std::optional<double> PlainNumber(std::u16string_view text) {
  std::string ascii;
  bool digits = false;
  bool point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      digits = true;
    } else if (c == u'.' && !point) {
      point = true;
    } else if (!((c == u'-' || c == u'+') && i == 0)) {
      return std::nullopt;
    }
    ascii += static_cast<char>(c);
  }
  if (!digits) return std::nullopt;
  // from_chars takes a leading minus but not a plus. The digit test above ensures that ascii has a
  // first character.
  if (ascii[0] == '+') ascii.erase(0, 1);
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

bool IsExponentNotation(std::u16string_view text) {
  const std::size_t e = text.find(u"E+");
  // A mantissa must stand before E+ and at least one digit after it: 1.2E+3 passes, E+3 and 1E+ do
  // not.
  if (e == std::u16string_view::npos || e == 0 || e + 2 == text.size()) return false;
  for (std::size_t i = e + 2; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return PlainNumber(text.substr(0, e)).has_value();
}

InvoiceAdvice::InvoiceAdvice(InvoiceKind kind) : layout_(LayoutOf(kind)) {}

void InvoiceAdvice::ExamineRow(std::int32_t row, const Masterplate& cells, bool invoice_row,
                               std::vector<Advice>& out) {
  if (!invoice_row) return;
  const std::string row_text = std::to_string(row);
  const int detail = layout_.first_line_column;
  if (detail != 0) {
    bool empty = true;
    for (int column = detail; column <= layout_.columns && empty; ++column)
      empty = cells[column].empty();
    if (empty) {
      Advice advice{layout_.lines->no_first_line, detail, {}};
      advice.facts.row = row_text;
      out.push_back(std::move(advice));
    }
  }
  const std::u16string& number = cells[1];
  if (number.empty()) return;
  const auto earlier = [&](Cause cause, int column, std::int32_t first_row) {
    Advice advice{cause, column, {}};
    advice.facts.found = ToUtf8(number);
    advice.facts.row = std::to_string(first_row);
    advice.facts.other_cell = CellName(row, 1);
    out.push_back(std::move(advice));
  };
  // Three adjacent invoice rows with one number give two pieces of advice, each naming the row
  // just above, since last_invoice_row_ moves on. Kinds without detail columns get the duplicate
  // advice below instead.
  const bool repeats_above = detail != 0 && number == last_number_;
  if (repeats_above) earlier(Cause::kRepeatedBuyer, layout_.name_column, last_invoice_row_);
  const std::uint64_t digest = std::hash<std::u16string>{}(number);
  // emplace leaves an existing entry alone, so the map keeps the first row: a number in rows 5, 9
  // and 14, with others between, is reported with row 5 both times.
  const auto [at, fresh] = numbers_.emplace(digest, row);
  if (!fresh && !repeats_above) earlier(Cause::kDuplicateDocumentNumber, 1, at->second);
  last_number_ = number;
  last_invoice_row_ = row;
}

void InvoiceAdvice::Examine(std::int32_t row, int column, std::u16string_view text,
                            bool stored_as_number, std::vector<Advice>& out) {
  // A price or quantity left from the row before must not enter this row's amount check.
  if (row != row_) {
    row_ = row;
    price_.reset();
    quantity_.reset();
  }
  if (text.empty() || column < 1 || column > layout_.columns) return;
  const ColumnRole role = layout_.roles[column];
  const auto advise = [&](Cause cause, std::string expected = {}) {
    Advice advice{cause, column, {}};
    advice.facts.found = ToUtf8(text);
    advice.facts.expected = std::move(expected);
    out.push_back(std::move(advice));
  };

  // This advice does not end the examination, so one cell can also get advice for its role.
  const std::string outside = CharactersOutsideGbk(text);
  if (!outside.empty()) {
    Advice advice{Cause::kNotInGbk, column, {}};
    advice.facts.found = ToUtf8(text);
    advice.facts.expected = outside;
    out.push_back(std::move(advice));
  }

  if (role == ColumnRole::kTaxNumber || role == ColumnRole::kCode) {
    if (stored_as_number || IsExponentNotation(text)) {
      advise(Cause::kStoredAsNumber);
      return;
    }
  }
  // Other lengths get no check character advice, and a valid resident identity number passes
  // before the credit code rule is tried.
  if (role == ColumnRole::kTaxNumber && text.size() == 18 && !IsResidentIdentityNumber(text)) {
    const char16_t check = CreditCodeCheckCharacter(text.substr(0, 17));
    if (check == 0) {
      advise(Cause::kCreditCodeCharacters);
    } else if (check != text[17]) {
      advise(Cause::kCreditCodeCheck, ToUtf8(std::u16string(1, check)));
    }
    return;
  }
  if (!IsNumberRole(role)) return;

  std::optional<double> value = PlainNumber(text);
  // A number the workbook holds is a number, however it shows (E+ notation).
  if (!value && stored_as_number && IsExponentNotation(text)) {
    const std::size_t e = text.find(u"E+");
    // 1.2E+3 becomes 1.2 x 10^3 = 1200.
    value = *PlainNumber(text.substr(0, e)) * std::pow(10.0, *PlainNumber(text.substr(e + 2)));
  }
  // A price or quantity that fails here stays unset, which switches off the amount check for the
  // row.
  if (!value) {
    advise(Cause::kNotANumber);
    return;
  }
  switch (role) {
    case ColumnRole::kRate:
      if (*value < 0 || *value > 1) advise(Cause::kRateOutOfRange);
      break;
    case ColumnRole::kUnitPrice:
      price_ = value;
      break;
    case ColumnRole::kQuantity:
      quantity_ = value;
      break;
    case ColumnRole::kAmount:
      // Price 3.33 and quantity 3 give 9.99: an amount of 10.00 passes, while 10.01 gets advice
      // with 9.99 as the expected value. The 1e-9 in the tolerance absorbs binary rounding when
      // the difference is just one cent.
      if (price_ && quantity_ && std::fabs(*price_ * *quantity_ - *value) > kAmountTolerance) {
        advise(Cause::kAmountDiffers, Cents(*price_ * *quantity_));
      }
      break;
    default:
      break;
  }
}

}  // namespace tuvo
