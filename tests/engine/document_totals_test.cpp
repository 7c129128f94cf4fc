// What a written document adds up to: decimals summed exactly as written
// (never through floating point), and the totals of each kind of document
// summed as the writers write it.
#include "engine/document_totals.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_sheets.h"

namespace {

using tuvo::Decimal;
using tuvo::testing::FakeSpreadsheet;

std::string Shown(std::string_view text) {
  const std::optional<Decimal> value = Decimal::Parse(text);
  return value ? value->Text() : "(not a number)";
}

TEST(Decimal, TakesTheNumbersAsWrittenAndNothingElse) {
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"12", "12"},
      {"-0.50", "-0.5"},
      {".5", "0.5"},
      {" 3 ", "3"},
      {"+7", "7"},
      {"-0", "0"},
      {"1E+16", "10000000000000000"},
      {"1.23456789012346E+17", "123456789012346000"},
      {"1.5E-3", "0.0015"},
      {"180元", "(not a number)"},
      {"13%", "(not a number)"},
      {"1,200", "(not a number)"},
      {"", "(not a number)"},
      {"-", "(not a number)"},
      {"1E", "(not a number)"},
      {"E5", "(not a number)"},
      {"1.2.3", "(not a number)"},
      {"0.005", "0.005"},
      {"-0.000", "0.000"},
      {"007.50", "7.5"},
      {"123456789012345678", "123456789012345678"},
      {"1234567890123456789", "1234567890123456789"},
      {"0.0000000000000000000000001", "0.0000000000000000000000001"},
      {"-99999999999999999999.5", "-99999999999999999999.5"},
      {".", "(not a number)"},
      {"1.5x", "(not a number)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(c.text), c.value) << c.text;
}

TEST(Decimal, SumsAndProductsAreExact) {
  Decimal sum;
  for (int i = 0; i < 10; ++i) sum += *Decimal::Parse("0.1");
  EXPECT_EQ(sum.Text(), "1");  // ten times 0.1 in floating point is 0.9999999999999999
  Decimal mixed = *Decimal::Parse("-5");
  mixed += *Decimal::Parse("3.25");
  EXPECT_EQ(mixed.Text(), "-1.75");
  mixed += *Decimal::Parse("1.75");
  EXPECT_EQ(mixed.Text(2), "0.00");
  Decimal big = *Decimal::Parse("99999999999999999.99");
  big += *Decimal::Parse("0.01");
  EXPECT_EQ(big.Text(2), "100000000000000000.00");
  EXPECT_EQ((*Decimal::Parse("722") * *Decimal::Parse("0.13")).Text(), "93.86");
  EXPECT_EQ((*Decimal::Parse("-0.5") * *Decimal::Parse("0.5")).Text(), "-0.25");
  const struct {
    const char* value;
    const char* fen;
  } rounding[] = {{"0.125", "0.13"}, {"-0.125", "-0.13"}, {"1.005", "1.01"}, {"0.004", "0.00"},
                  {"2.5", "2.50"},   {"0.0049", "0.00"},  {"9.995", "10.00"}};
  for (const auto& r : rounding) {
    EXPECT_EQ(Decimal::Parse(r.value)->Rounded(2).Text(2), r.fen) << r.value;
  }
}

// Numbers below 10^18 are summed as numbers, larger ones as digits: both ways
// agree, on random values and where a sum, a scaling or a product crosses
// the bound.
TEST(Decimal, NumbersAndDigitsAgree) {
  // The same value, held as digits: past the bound and back.
  const auto as_digits = [](Decimal value) {
    value += *Decimal::Parse("1E+30");
    value += *Decimal::Parse("-1E+30");
    return value;
  };
  std::mt19937_64 random(20270102);
  std::vector<std::string> texts = {"999999999999999999",
                                    "-999999999999999999",
                                    "0.999999999999999999",
                                    "1",
                                    "0.5",
                                    "-0.005",
                                    "0",
                                    "1E+17"};
  for (int i = 0; i < 300; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 18);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
    const int point = static_cast<int>(random() % 8);
    if (point < digits) text.insert(text.size() - static_cast<std::size_t>(point), ".");
    texts.push_back(text);
  }
  Decimal sum;
  Decimal digits_sum = as_digits(Decimal());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const Decimal a = *Decimal::Parse(texts[i]);
    const Decimal b = *Decimal::Parse(texts[(i * 7 + 3) % texts.size()]);
    EXPECT_EQ(as_digits(a).Text(), a.Text());
    Decimal pair = a;
    pair += b;
    Decimal digits_pair = as_digits(a);
    digits_pair += b;
    EXPECT_EQ(pair.Text(), digits_pair.Text());
    EXPECT_EQ((a * b).Text(), (as_digits(a) * b).Text());
    for (const int places : {0, 2, 5}) {
      EXPECT_EQ(a.Rounded(places).Text(places), as_digits(a).Rounded(places).Text(places));
    }
    sum += a;
    digits_sum += a;
    EXPECT_EQ(sum.Text(2), digits_sum.Text(2));
  }
}

// The totals a conversion of `sheet` gives beside its count; nothing when it fails.
std::optional<tuvo::DocumentTotals> TotalsOf(FakeSpreadsheet& sheet) {
  tuvo::testing::ScratchDir dir;
  tuvo::testing::RecordingUi ui;
  tuvo::DocumentTotals totals;
  if (tuvo::ConvertToXml("book.xlsx", dir.File("out.xml"), ui, sheet.Factory(), totals) < 0) {
    return std::nullopt;
  }
  return totals;
}

// Two invoices, three goods lines: amounts 0.1 and 0.2 add up to 0.30
// exactly; each line's tax is rounded to the fen; "180元" is left out.
TEST(DocumentTotals, VatInvoicesAddTheirGoodsLines) {
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VatSheet());
  const auto invoice = [&](int row, std::u16string number, std::u16string amount) {
    sheet.SetRow(row, {number, u"购方", u"9100", u"", u"", u"", u"", u"", u"1", u"办公用品", u"",
                       u"个", u"1", u"1", amount, u"0.13"});
  };
  invoice(5, u"N1", u"0.1");
  sheet.SetRow(6, {u"", u"", u"", u"", u"", u"", u"", u"", u"2", u"纸", u"", u"包", u"1", u"1",
                   u"0.2", u"0.13"});
  invoice(7, u"N2", u"180元");
  const std::optional<tuvo::DocumentTotals> totals = TotalsOf(sheet);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->kind, tuvo::InvoiceKind::kVatInvoice);
  EXPECT_EQ(totals->invoices, 2);
  EXPECT_EQ(totals->lines, 3);
  EXPECT_EQ(totals->amount.Text(2), "0.30");
  EXPECT_EQ(totals->tax.Text(2), "0.04");  // 0.013 -> 0.01, 0.026 -> 0.03
  EXPECT_EQ(totals->not_numbers, 1);
  EXPECT_EQ(tuvo::messages::Totals(tuvo::Language::kChinese, *totals),
            "共2张发票、3行商品；金额合计0.30，税额合计0.04（另有1个金额不是数字，未计入合计）");
}

TEST(DocumentTotals, FreightAndVehicleInvoicesAddTheirAmountsAndTaxes) {
  {
    FakeSpreadsheet sheet;
    const tuvo::testing::SheetTemplate& layout = tuvo::testing::FreightSheet();
    tuvo::testing::PutTitleAndHeader(sheet, layout);
    for (const int row : {3, 5}) {
      tuvo::testing::PutMarkedRow(sheet, row, 18);
      sheet.SetCell(row, 10, row == 3 ? u"12000" : u"8600.5");  // 合计金额
      sheet.SetCell(row, 12, row == 3 ? u"1080" : u"774.05");   // 合计税额
    }
    sheet.SetRow(4, {u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",
                     u"2", u"装卸费", u"1000"});
    const std::optional<tuvo::DocumentTotals> totals = TotalsOf(sheet);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->kind, tuvo::InvoiceKind::kFreightInvoice);
    EXPECT_EQ(totals->invoices, 2);
    EXPECT_EQ(totals->lines, 3);
    EXPECT_EQ(totals->amount.Text(2), "20600.50");
    EXPECT_EQ(totals->tax.Text(2), "1854.05");
    EXPECT_EQ(totals->not_numbers, 0);
  }
  {
    FakeSpreadsheet sheet;
    tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VehicleSheet());
    for (const int row : {3, 4}) {
      tuvo::testing::PutMarkedRow(sheet, row, 24);
      sheet.SetCell(row, 21, row == 3 ? u"19327.43" : u"11274.34");   // 增值税税额
      sheet.SetCell(row, 22, row == 3 ? u"148672.57" : u"86725.66");  // 不含税价
    }
    const std::optional<tuvo::DocumentTotals> totals = TotalsOf(sheet);
    ASSERT_TRUE(totals);
    EXPECT_EQ(totals->kind, tuvo::InvoiceKind::kVehicleInvoice);
    EXPECT_EQ(totals->invoices, 2);
    EXPECT_EQ(tuvo::messages::Totals(tuvo::Language::kChinese, *totals),
              "共2张发票；不含税价合计235398.23，税额合计30601.77");
  }
}

// The line the clerk is shown, for every kind in both languages: what its
// lines are called (none for motor vehicle invoices) and what its amounts add
// up to, with the count of values left out.
TEST(DocumentTotals, TheTotalsLineNamesEachKindsLinesAndAmounts) {
  struct Case {
    tuvo::InvoiceKind kind;
    std::int64_t not_numbers;
    std::string chinese;
    std::string english;
  };
  const std::vector<Case> cases{
      {tuvo::InvoiceKind::kVatInvoice, 0, "共2张发票、5行商品；金额合计12.50，税额合计1.63",
       "2 invoice(s), 5 goods line(s); amounts 12.50, taxes 1.63"},
      {tuvo::InvoiceKind::kFreightInvoice, 1,
       "共2张发票、5行费用；金额合计12.50，税额合计1.63（另有1个金额不是数字，未计入合计）",
       "2 invoice(s), 5 fee line(s); amounts 12.50, taxes 1.63 (1 value(s) not numbers, left "
       "out)"},
      {tuvo::InvoiceKind::kVehicleInvoice, 0, "共2张发票；不含税价合计12.50，税额合计1.63",
       "2 invoice(s); prices without tax 12.50, taxes 1.63"},
  };
  for (const Case& c : cases) {
    tuvo::DocumentTotals totals;
    totals.kind = c.kind;
    totals.invoices = 2;
    totals.lines = 5;
    totals.amount = *Decimal::Parse("12.5");
    totals.tax = *Decimal::Parse("1.63");
    totals.not_numbers = c.not_numbers;
    EXPECT_EQ(tuvo::messages::Totals(tuvo::Language::kChinese, totals), c.chinese);
    EXPECT_EQ(tuvo::messages::Totals(tuvo::Language::kEnglish, totals), c.english);
  }
}

// A value holding a line break is one value of its element, as the document
// writes it: the invoice it opens counts, and an amount so written is not a
// number.
TEST(DocumentTotals, ValuesWithLineBreaksCountAsTheElementsTheyAre) {
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::FreightSheet());
  for (const int row : {3, 4}) {
    tuvo::testing::PutMarkedRow(sheet, row, 18);
    sheet.SetCell(row, 10, u"100");  // 合计金额
    sheet.SetCell(row, 12, u"9");    // 合计税额
  }
  sheet.SetCell(3, 1, u"N\n1");      // 单据号
  sheet.SetCell(3, 4, u"收货\n人");  // 收货人名称
  sheet.SetCell(4, 10, u"100\n");
  const std::optional<tuvo::DocumentTotals> totals = TotalsOf(sheet);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->kind, tuvo::InvoiceKind::kFreightInvoice);
  EXPECT_EQ(totals->invoices, 2);
  EXPECT_EQ(totals->lines, 2);
  EXPECT_EQ(totals->amount.Text(2), "100.00");
  EXPECT_EQ(totals->tax.Text(2), "18.00");
  EXPECT_EQ(totals->not_numbers, 1);
}

// A conversion that fails leaves the totals it was given as they were.
TEST(DocumentTotals, AFailedConversionGivesNone) {
  FakeSpreadsheet sheet;
  tuvo::testing::PutTitleAndHeader(sheet, tuvo::testing::VehicleSheet());
  tuvo::testing::PutMarkedRow(sheet, 3, 24);
  sheet.SetCell(3, 4, u"");  // no buyer
  EXPECT_FALSE(TotalsOf(sheet));
  tuvo::testing::RecordingUi ui;
  tuvo::testing::ScratchDir dir;
  tuvo::DocumentTotals totals;
  totals.invoices = 7;
  EXPECT_EQ(tuvo::ConvertToXml("book.xlsx", dir.File("out.xml"), ui, sheet.Factory(), totals), -1);
  EXPECT_EQ(totals.invoices, 7);
}

}  // namespace
