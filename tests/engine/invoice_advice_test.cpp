// The rules of a check's advice, value by value, with the roles of the
// engine's own layouts.
#include "engine/invoice_advice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/causes.h"
#include "support/test_sheets.h"

namespace tuvo {
namespace {

// Kind and column together choose the rules a text is held to, so the same column number can mean
// different things in two cases. Where causes is empty, expected is not compared.
struct AdviceCase {
  const char* name;
  InvoiceKind kind;
  int column;
  std::u16string text;
  bool stored_as_number;
  std::vector<Cause> causes;  // the advice given, in order
  std::string expected;       // facts.expected of the first
};

TEST(InvoiceAdvice, GivesTheAdviceOfEachValue) {
  const InvoiceKind vat = InvoiceKind::kVatInvoice;
  const InvoiceKind freight = InvoiceKind::kFreightInvoice;
  const InvoiceKind vehicle = InvoiceKind::kVehicleInvoice;
  // For a wrong check character, expected holds the right one: the code ending in 44 should end in
  // 43, hence "3". For a character outside GBK it holds that character in UTF-8. The source of a
  // number matters as well: a quantity in E+ notation passes when the workbook stores it as a
  // number and is refused when typed as text, whereas a tax number or an account is reported
  // because its digits may have been lost.
  const AdviceCase cases[] = {
      {"sound credit code", vat, 3, u"91350100M000100Y43", false, {}, ""},
      {"wrong check character",
       vat,
       3,
       u"91350100M000100Y44",
       false,
       {Cause::kCreditCodeCheck},
       "3"},
      {"a letter as check character", freight, 5, u"91440300708461136T", false, {}, ""},
      {"letter no code uses",
       freight,
       7,
       u"9135010OM000100Y43",
       false,
       {Cause::kCreditCodeCharacters},
       ""},
      {"resident identity number", vehicle, 6, u"11010519491231002X", false, {}, ""},
      {"15 characters are not checked", vat, 3, u"440300123456789", false, {}, ""},
      {"tax number in E+ notation",
       vat,
       3,
       u"9.14403001234568E+17",
       false,
       {Cause::kStoredAsNumber},
       ""},
      {"account stored as a number", vat, 4, u"12345", true, {Cause::kStoredAsNumber}, ""},
      {"name stored as a number is fine", vat, 2, u"12345", true, {}, ""},
      {"rate above 1", vat, 16, u"13", false, {Cause::kRateOutOfRange}, ""},
      {"rate as a percentage", freight, 11, u"13%", false, {Cause::kNotANumber}, ""},
      {"rate 0", vehicle, 20, u"0", false, {}, ""},
      {"price with a unit", vat, 13, u"12元", false, {Cause::kNotANumber}, ""},
      {"quantity with a separator", vat, 14, u"1,000", false, {Cause::kNotANumber}, ""},
      {"negative amount", freight, 18, u"-12.5", false, {}, ""},
      {"a quantity the workbook holds as a number, shown in E+ notation",
       vat,
       14,
       u"1.23456789012346E+18",
       true,
       {},
       ""},
      {"a quantity typed as text in E+ notation",
       vat,
       14,
       u"1.2E+18",
       false,
       {Cause::kNotANumber},
       ""},
      {"emoji", vat, 10, u"茶\U0001F375", false, {Cause::kNotInGbk}, "\xF0\x9F\x8D\xB5"},
      {"emoji in an amount",
       vat,
       15,
       u"\U0001F375",
       false,
       {Cause::kNotInGbk, Cause::kNotANumber},
       "\xF0\x9F\x8D\xB5"},
      {"rare character outside code page 936",
       vat,
       2,
       u"\u4DB6",
       false,
       {Cause::kNotInGbk},
       "\xE4\xB6\xB6"},
  };
  for (const AdviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, since Examine keeps values of a row for later comparison and all
    // cases use row 7.
    InvoiceAdvice advice(c.kind);
    std::vector<Advice> given;
    advice.Examine(7, c.column, c.text, c.stored_as_number, given);
    // The whole list is compared, so surplus advice fails a case just as missing advice or a
    // changed order does. The emoji in an amount gives two pieces, the GBK one first.
    std::vector<Cause> causes;
    for (const Advice& piece : given) {
      causes.push_back(piece.cause);
      EXPECT_EQ(piece.column, c.column);
    }
    EXPECT_EQ(causes, c.causes);
    if (!given.empty()) {
      EXPECT_EQ(given[0].facts.expected, c.expected);
    }
  }
}

// The rows of one sheet, in order, and the row advice each gives.
TEST(InvoiceAdvice, GivesTheAdviceOfEachRowAsAWhole) {
  struct RowCase {
    std::int32_t row;
    std::u16string number;  // 单据号
    bool invoice_row;
    bool detail_filled;
    std::vector<Cause> causes;
    std::string earlier_row;  // facts.row of the first
  };
  // Row 7 repeats the number of row 5 with only a goods row between them, so it is taken as the
  // same invoice with its buyer filled in again. Row 10 repeats it after 0002 and 0003, so it is a
  // duplicate. Both point back to row 5. Row 8 has no goods and is reported at once, with its own
  // row number in facts.row.
  const RowCase vat_rows[] = {
      {5, u"0001", true, true, {}, ""},
      {6, u"", false, true, {}, ""},
      {7, u"0001", true, true, {Cause::kRepeatedBuyer}, "5"},  // a goods row with its name filled
      {8, u"0002", true, false, {Cause::kNoGoodsLineGoods}, "8"},
      {9, u"0003", true, true, {}, ""},
      {10, u"0001", true, true, {Cause::kDuplicateDocumentNumber}, "5"},
      {11, u"", true, true, {}, ""},
  };
  // One object sees all the rows in order, because repeated and duplicate numbers can only be told
  // from the rows before.
  InvoiceAdvice advice(InvoiceKind::kVatInvoice);
  for (const RowCase& c : vat_rows) {
    SCOPED_TRACE(c.row);
    Masterplate cells;
    cells[1] = c.number;
    cells[2] = c.invoice_row ? u"买方" : u"";
    if (c.detail_filled) cells[10] = u"茶叶";
    std::vector<Advice> given;
    // Whether the row starts an invoice is passed in by the caller, along with the cells.
    advice.ExamineRow(c.row, cells, c.invoice_row, given);
    std::vector<Cause> causes;
    for (const Advice& piece : given) causes.push_back(piece.cause);
    EXPECT_EQ(causes, c.causes);
    if (!given.empty()) {
      EXPECT_EQ(given[0].facts.row, c.earlier_row);
    }
  }
  // A kind without detail rows: the same number twice is a duplicate.
  InvoiceAdvice vehicle(InvoiceKind::kVehicleInvoice);
  // The list is shared by both calls, so a size of 1 covers the two rows together. Neighbouring
  // rows with one number, which gave kRepeatedBuyer above, count as a duplicate here.
  std::vector<Advice> given;
  Masterplate cells;
  cells[1] = u"7";
  vehicle.ExamineRow(3, cells, true, given);
  vehicle.ExamineRow(4, cells, true, given);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].cause, Cause::kDuplicateDocumentNumber);
  EXPECT_EQ(given[0].column, 1);
}

TEST(InvoiceAdvice, ComparesTheAmountWithPriceTimesQuantityOfTheSameRow) {
  struct Row {
    std::u16string price, quantity, amount;
    bool differs;
  };
  // A difference of one hundredth is tolerated: 2.5 times 4 is 10.00, so 10.01 passes and 10.02
  // does not. 0.333333 times 3 is 0.999999, which is close enough to 1. With price and quantity
  // empty there is nothing to compare the amount with.
  const Row rows[] = {
      {u"2.5", u"4", u"10", false},
      {u"2.5", u"4", u"10.01", false},
      {u"2.5", u"4", u"10.02", true},
      {u"0.333333", u"3", u"1", false},
      {u"", u"", u"100", false},
      {u"19.99", u"3", u"59.97", false},
      {u"1234567.89", u"1000", u"1234567890", false},
  };
  InvoiceAdvice advice(InvoiceKind::kVatInvoice);
  std::int32_t row = 5;
  for (const Row& r : rows) {
    SCOPED_TRACE(row);
    std::vector<Advice> given;
    // Examine is given one value at a time, so price and quantity must come before the amount. The
    // advice then appears with the amount, in column 15.
    advice.Examine(row, 13, r.price, false, given);
    advice.Examine(row, 14, r.quantity, false, given);
    advice.Examine(row, 15, r.amount, false, given);
    ASSERT_EQ(given.size(), r.differs ? 1u : 0u);
    if (r.differs) {
      EXPECT_EQ(given[0].cause, Cause::kAmountDiffers);
      EXPECT_EQ(given[0].column, 15);
      EXPECT_EQ(given[0].facts.expected, "10.00");
    }
    // Each case gets its own row, so its values are not mixed with those of the case before.
    ++row;
  }
  // A price and quantity of an earlier row are not used for a later amount.
  std::vector<Advice> given;
  // 1 times 1 against 5 would be reported if the row number were ignored.
  advice.Examine(20, 13, u"1", false, given);
  advice.Examine(20, 14, u"1", false, given);
  advice.Examine(21, 15, u"5", false, given);
  EXPECT_TRUE(given.empty());
}

// The name column a blank template marks as required is the one the writers
// test (typed independently in the test sheets).
TEST(InvoiceAdvice, LayoutsNameTheColumnTheWritersRequire) {
  // A new kind has to be added to this list by hand to be covered.
  for (const InvoiceKind kind :
       {InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice, InvoiceKind::kVehicleInvoice}) {
    EXPECT_EQ(LayoutOf(kind).name_column, testing::SheetOf(kind).buyer_column);
  }
}

// The accepted values, such as 0.5 and 3, are exact in binary, so plain equality holds. 1E+5 is
// refused by PlainNumber because exponent notation has its own test, which wants a number before
// the E+ and digits after it.
TEST(InvoiceAdvice, PlainNumbersAndExponentNotation) {
  EXPECT_EQ(PlainNumber(u"-0.5"), -0.5);
  EXPECT_EQ(PlainNumber(u".5"), 0.5);
  EXPECT_EQ(PlainNumber(u"+3"), 3.0);
  for (const std::u16string text : {u"", u"-", u".", u"1.2.3", u"1E+5", u"1 000", u"¥5", u"5-"}) {
    EXPECT_FALSE(PlainNumber(text).has_value()) << std::string(text.begin(), text.end());
  }
  EXPECT_TRUE(IsExponentNotation(u"9.14403001234568E+17"));
  EXPECT_TRUE(IsExponentNotation(u"1E+16"));
  EXPECT_FALSE(IsExponentNotation(u"E+16"));
  EXPECT_FALSE(IsExponentNotation(u"1E+"));
  EXPECT_FALSE(IsExponentNotation(u"ABCE+12"));
}

}  // namespace
}  // namespace tuvo
