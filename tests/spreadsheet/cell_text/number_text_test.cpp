#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

std::string NumberText(double value) {
  std::u16string text;
  AppendNumberText(value, text);
  return std::string(text.begin(), text.end());  // ASCII only
}

struct Case {
  double value;
  const char* text;
};

// Measured on Windows (VarBstrFromR8, fifteen digits).
TEST(NumberText, MeasuredValues) {
  const Case cases[] = {
      {0.56789, "0.56789"},
      {5.6789e-2, "0.056789"},
      {5.6789e-5, "0.000056789"},
      {5.6789e-8, "0.000000056789"},
      {5.6789e-11, "0.000000000056789"},
      {5.6789e-12, "5.6789E-12"},
      {5.6789e-16, "5.6789E-16"},
      {3.14159265359, "3.14159265359"},
      {3.141592653589793, "3.14159265358979"},
      {12.345678901234567, "12.3456789012346"},
      {123.456789012345678, "123.456789012346"},
      {1e8, "100000000"},
      {1e12, "1000000000000"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {1.2e15, "1.2E+15"},
      {1e16, "1E+16"},
      {1.234e16, "1.234E+16"},
      {1234.567890123456789, "1234.56789012346"},
      {0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {-0.5, "-0.5"},
      {100.0, "100"},
      {1.5, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

// Derived from the fifteen-digit rule and the fixed-notation rule for
// negative exponents.
TEST(NumberText, DerivedValues) {
  const Case cases[] = {
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {123456789012345.0, "123456789012345"},
      {1e-5, "0.00001"},
      {1.5e-5, "0.000015"},
      {1e-14, "0.00000000000001"},
      {1.5e-14, "0.000000000000015"},
      {1e-15, "1E-15"},
      {1.23456789012345e-5, "1.23456789012345E-05"},
      {1e100, "1E+100"},
      {-1234.5, "-1234.5"},
      {-0.0, "0"},
      {0.0001, "0.0001"},
      {-1e-300, "-1E-300"},
      {1e23, "1E+23"},  // the double is 9.99999999999999916e22
      {5e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
      {-123456.789, "-123456.789"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

// Rounding at the fifteenth digit works on the exact binary value; an exact
// tie rounds away from zero (round-half-even would give the other answer).
TEST(NumberText, FifteenthDigitRounding) {
  const Case cases[] = {
      {123456789012344.5, "123456789012345"},
      {-123456789012344.5, "-123456789012345"},
      {123456789012345.5, "123456789012346"},
      {1000000000000005.0, "1.00000000000001E+15"},
      {32769.0 / 32768, "1.00003051757813"},  // exactly 1.000030517578125
      {-32769.0 / 32768, "-1.00003051757813"},
      {0.1234567890123455, "0.123456789012345"},  // 0.12345678901234549695...
      {123.4567890123455, "123.456789012345"},    // 123.45678901234549584...
      {1.0000000000000049, "1"},                  // 1.00000000000000488...
      {999999999999999.5, "1E+15"},               // exact tie, carries into a new digit
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
}

TEST(NumberText, AppendsToExistingText) {
  std::u16string text = u"x=";
  AppendNumberText(2.5, text);
  EXPECT_EQ(text, u"x=2.5");
}

// The significant digits of a decimal text and the exponent of the first:
// "-0.00120" and "1.2E-03" give "12" and -3.
std::string Significant(const std::string& text) {
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(0, e);
  int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  std::string digits;
  int integer_digits = 0;
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] < '0' || mantissa[i] > '9') continue;
    if (digits.empty() && mantissa[i] == '0') {
      if (point != std::string::npos && i > point) --exponent;
      continue;
    }
    digits += mantissa[i];
    if (point == std::string::npos || i < point) ++integer_digits;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(exponent + integer_digits - 1);
}

// The digits agree with the C library's exact "%.15G" conversion for values of
// every magnitude (exact ties excepted, where the two rounding rules differ).
TEST(NumberText, DigitsAgreeWithExactConversion) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> cents(-100000000, 100000000);
  std::uniform_int_distribution<std::uint64_t> sixteen_digits(100000000000000, 999999999999999);
  std::uniform_int_distribution<int> exponents(-30, 30);
  std::uniform_int_distribution<int> digit_counts(1, 16);
  std::uniform_int_distribution<int> short_exponents(-7, 16);
  for (int i = 0; i < 500000; ++i) {
    double value = 0;
    if (i % 5 == 4) {  // decimals of 1 to 16 digits, around the fixed notation's ends
      char decimal[40];
      std::snprintf(decimal, sizeof decimal, "%llue%d",
                    static_cast<unsigned long long>(
                        random() % 10000000000000000ull /
                        static_cast<std::uint64_t>(std::pow(10.0, 16 - digit_counts(random)))),
                    short_exponents(random) - 15);
      value = std::strtod(decimal, nullptr);
    } else if (i % 4 == 0) {  // any bit pattern
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
    } else if (i % 4 == 1) {  // amounts as typed
      value = cents(random) / 100.0 * std::pow(10.0, i % 7 - 3);
    } else if (i % 4 == 2) {  // subnormals
      const std::uint64_t bits = random() >> (12 + random() % 52);
      std::memcpy(&value, &bits, sizeof value);
    } else {  // next to the half-way point of the fifteenth digit
      char decimal[40];
      std::snprintf(decimal, sizeof decimal, "%llu5e%d",
                    static_cast<unsigned long long>(sixteen_digits(random)), exponents(random));
      value = std::strtod(decimal, nullptr);
    }
    char exact[64];
    std::snprintf(exact, sizeof exact, "%.40e", value);
    const char* point = std::strchr(exact, '.');
    // Digit 16 is point[15]; an exact tie has a 5 there and zeros after it.
    if (point[15] == '5' && std::strspn(point + 16, "0") == 25) continue;

    char reference[64];
    std::snprintf(reference, sizeof reference, "%.15G", value);
    const std::string ours = NumberText(value);
    ASSERT_EQ(Significant(ours), Significant(reference)) << ours << " vs " << reference;
    ASSERT_EQ(ours[0] == '-', value < 0) << ours;
    ASSERT_LE(ours.size(), 24u) << ours;
  }
}

// A stored decimal gives the text of the double nearest to it, whether it is
// written as its own text or not (leading and trailing zeros, a sign on zero,
// small and long numbers).
TEST(NumberText, StoredDecimalsAsTheirDouble) {
  std::mt19937_64 random(20261215);
  const char* const forms[] = {"%s", "0%s", "%s0", "-%s", "-0%s", "%s00"};
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(random() % 10000000000000000ull);
    digits.resize(1 + random() % digits.size());
    const std::size_t point = random() % (digits.size() + 4);
    if (point < digits.size()) digits.insert(point, ".");
    if (point == digits.size() + 1) digits = "0." + std::string(random() % 6, '0') + digits;
    char text[64];
    std::snprintf(text, sizeof text, forms[random() % std::size(forms)], digits.c_str());
    std::u16string direct;
    if (!AppendDecimalNumberText(text, direct)) continue;
    ++taken;
    std::u16string through_double;
    AppendNumberText(std::strtod(text, nullptr), through_double);
    ASSERT_EQ(direct, through_double) << text;
  }
  EXPECT_GT(taken, 100000);
}

}  // namespace
}  // namespace tuvo::cell_text
