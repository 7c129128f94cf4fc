/*
 * Checks currency text at two levels: AppendCurrencyText takes a double, rounds it to
 * ten-thousandths and refuses what 64 bits cannot hold, while AppendCurrencyAmountText prints an
 * amount already counted in ten-thousandths. Small helpers turn the UTF-16 output into narrow
 * strings. Tables pin single values, ties and the ends of the range, and a random run compares the
 * results with snprintf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

std::string CurrencyText(double value) {
  std::u16string text;
  // A refusal becomes a marker that no amount can produce, so the tables can list refused values
  // beside accepted ones.
  if (!AppendCurrencyText(value, text)) return "<out of range>";
  return std::string(text.begin(), text.end());  // ASCII only
}

std::string AmountText(std::int64_t ten_thousandths) {
  std::u16string text;
  AppendCurrencyAmountText(ten_thousandths, text);
  return std::string(text.begin(), text.end());
}

struct Case {
  double value;
  const char* text;
};

// Measured on Windows: Excel's currency values and their text.
TEST(CurrencyText, MeasuredValues) {
  const Case cases[] = {
      {0, "0"},
      {1.0, "1"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {0.0009, "0.0009"},
      {1.12345, "1.1235"},  // 1.12345000000000005..., though 1.12345 * 10000 == 11234.5
      {1.23456789, "1.2346"},
  };
  for (const Case& c : cases) EXPECT_EQ(CurrencyText(c.value), c.text) << c.text;
  EXPECT_EQ(AmountText(INT64_MAX), "922337203685477.5807");
  // The magnitude of INT64_MIN is one more than INT64_MAX, so negating it as a signed 64-bit value
  // would overflow.
  EXPECT_EQ(AmountText(INT64_MIN), "-922337203685477.5808");
  // Ten ten-thousandths are 0.0010: the last zero goes, the zeros after the point stay.
  EXPECT_EQ(AmountText(-10), "-0.001");
}

// Four decimals from the exact binary value; exact ties go to the even digit.
TEST(CurrencyText, RoundingToFourDecimals) {
  // An amount that rounds to zero also loses its sign, so -0.00001 and -0.0 both give "0".
  const Case cases[] = {
      {0.03125, "0.0312"},                         // exactly 312.5 ten-thousandths
      {0.09375, "0.0938"},                         // exactly 937.5
      {-0.03125, "-0.0312"}, {0.00005, "0.0001"},  // 0.0000500000000000000024...
      {-0.00005, "-0.0001"}, {-0.00001, "0"},     {1e-300, "0"},
      {-0.0, "0"},           {2.675, "2.675"},    {1234567.891, "1234567.891"},
      {0.1 + 0.2, "0.3"},    {100.0, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(CurrencyText(c.value), c.text) << c.text;
}

// The range of the 64-bit currency type, -922337203685477.5808 to
// 922337203685477.5807.
TEST(CurrencyText, OutsideTheCurrencyRange) {
  // Doubles of this size are 0.125 apart, so .5807 itself cannot be reached: .5 is the last double
  // inside the range and .625 the first outside.
  const Case cases[] = {
      {922337203685477.5, "922337203685477.5"},
      {-922337203685477.5, "-922337203685477.5"},
      {922337203685477.625, "<out of range>"},  // the next double up
      {-922337203685477.625, "<out of range>"},
      {1e20, "<out of range>"},
      {-1e300, "<out of range>"},
      {std::numeric_limits<double>::quiet_NaN(), "<out of range>"},
      {std::numeric_limits<double>::infinity(), "<out of range>"},
  };
  // Prints the input on failure, since many rows share the same expected text.
  for (const Case& c : cases) EXPECT_EQ(CurrencyText(c.value), c.text) << c.value;
}

// The amounts agree with the C library's exact "%.4f" rounding (ties to even).
TEST(CurrencyText, AgreesWithExactConversion) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> spread(-1.0, 1.0);
  // Powers up to 14 keep values within 1e14, inside the currency range, so no refusal is expected
  // in the loop.
  std::uniform_int_distribution<int> magnitude(-6, 14);
  for (int i = 0; i < 200000; ++i) {
    double value = spread(random) * std::pow(10.0, magnitude(random));
    // An odd multiple of 1/32 lies exactly between two amounts: 3/32 is 937.5 ten-thousandths.
    if (i % 3 == 0) value = std::round(value * 32) / 32;  // many exact ties
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.4f", value);
    // "%.4f" always prints a point, which stops the loop below before it reaches integer zeros:
    // "100.0000" becomes "100." and then "100".
    std::string expected = reference;
    while (expected.back() == '0') expected.pop_back();
    if (expected.back() == '.') expected.pop_back();
    // snprintf keeps the sign of a negative value that rounds to zero, as in "-0.0000"; the
    // currency text has none.
    if (expected == "-0") expected = "0";
    ASSERT_EQ(CurrencyText(value), expected) << reference;
  }
}

}  // namespace
}  // namespace tuvo::cell_text
