// The text of a plain number, as the automation interface converts a double:
// fifteen significant digits, trailing zeros removed.
//
//   * The value is rounded to fifteen significant digits from its exact binary
//     value; an exact tie (a sixteenth digit 5 with nothing after it) rounds
//     away from zero: 123456789012344.5 -> "123456789012345".
//   * Fixed notation for decimal exponents from -4 to 14; otherwise
//     d.dddE+dd / d.dddE-dd with at least two exponent digits ("1E+15",
//     "1.23456789012346E+17", "1E+100", "5.6789E-12").
//   * A negative exponent still prints in fixed notation when
//     |exponent| + (digits after the point - 1) < 15, which keeps every digit
//     within fifteen decimals: 5.6789e-11 -> "0.000000000056789",
//     1e-14 -> "0.00000000000001", but 1e-15 -> "1E-15".
//   * Negative zero prints as "0". The decimal symbol is '.'; no grouping.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/decimal_digits.h"

namespace tuvo::cell_text {
namespace {

constexpr int kSignificantDigits = 15;

// Parses the exponent that std::to_chars writes after 'e' ("e+15", "e-05").
int ParseExponent(const char* text, const char* end) {
  int exponent = 0;
  std::from_chars(text + (*text == '+' ? 1 : 0), end, exponent);
  return exponent;
}

// Whether `magnitude` equals the sixteen-digit decimal `digits` x
// 10^(exponent - 15) exactly. Such a value has an odd last digit 5, so it can be
// exact only as a 16- or 17-digit integer below 2^64, or as an odd integer below
// 2^53 divided by a power of two not above 2^22.
bool IsExactSixteenDigits(double magnitude, const char* digits, int exponent) {
  std::uint64_t n = 0;
  for (int i = 0; i < 16; ++i) n = n * 10 + static_cast<std::uint64_t>(digits[i] - '0');
  const int scale = exponent - 15;
  if (scale >= 0) {
    if (scale > 1) return false;
    const auto whole = static_cast<std::uint64_t>(magnitude);
    return static_cast<double>(whole) == magnitude && whole == (scale == 0 ? n : n * 10);
  }
  const int k = -scale;
  if (k > 22) return false;
  std::uint64_t power_of_five = 1;
  for (int i = 0; i < k; ++i) power_of_five *= 5;
  if (n % power_of_five != 0) return false;
  const std::uint64_t odd = n / power_of_five;
  if (odd >= (std::uint64_t{1} << 53)) return false;
  return std::ldexp(static_cast<double>(odd), -k) == magnitude;
}

// Rounds the digits `digits[0..count)` up by one unit in the last place;
// returns true when the carry ran out of digits (all nines became 1000...).
bool RoundUp(char* digits, int count) {
  int i = count - 1;
  for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
  if (i >= 0) {
    ++digits[i];
    return false;
  }
  digits[0] = '1';
  return true;
}

// Reads the digits and exponent of std::to_chars's scientific form
// ("d.ddde+XX" or "de+XX") into `digits`; returns the digit count.
int ReadScientific(const char* text, const char* end, char* digits, int& exponent) {
  int count = 0;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  exponent = ParseExponent(p + 1, end);
  return count;
}

// The digits of a `magnitude` that is a decimal of at most fifteen digits, as
// most amounts, prices and quantities are: r / 10^k for a whole r below
// 10^15 whose correctly rounded quotient is `magnitude`. That decimal lies
// within half a binary unit of the double (at most 2^-53 of its value), less
// than half a unit of its fifteenth digit, so it is the fifteen-digit rounding
// too. False when no such r and k exist.
bool ShortDecimalDigits(double magnitude, char (&digits)[kSignificantDigits], int& exponent) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  for (int k = 0; k <= kSignificantDigits; ++k) {
    const double scaled = magnitude * kPowers[k];
    if (scaled >= 1e15) return false;
    // Rounded half up, without a call into the maths library; which way a
    // half goes does not matter, as the quotient is checked.
    const double whole = static_cast<double>(static_cast<std::uint64_t>(scaled + 0.5));
    if (whole == 0 || whole / kPowers[k] != magnitude) continue;
    char text[20];
    const int count =
        static_cast<int>(WriteDecimal(text, static_cast<std::uint64_t>(whole)) - text);
    for (int i = 0; i < kSignificantDigits; ++i) digits[i] = i < count ? text[i] : '0';
    exponent = count - 1 - k;
    return true;
  }
  return false;
}

// Fifteen significant digits of a finite, positive `magnitude`, rounded from
// its exact value with ties away from zero; `exponent` is the decimal exponent
// of the first digit.
void RoundToFifteenDigits(double magnitude, char (&digits)[kSignificantDigits], int& exponent) {
  if (ShortDecimalDigits(magnitude, digits, exponent)) return;
  char text[40];
  char read[24];

  // The shortest digits that identify the double. When there are at most
  // fifteen of them they are the fifteen-digit rounding too: a normal double
  // lies within half a binary unit of them (at most 2^-53 of its value), less
  // than half a unit of the fifteenth digit. Subnormals have fewer bits.
  auto end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  const int count = ReadScientific(text, end.ptr, read, exponent);
  if (count <= kSignificantDigits && magnitude >= std::numeric_limits<double>::min()) {
    for (int i = 0; i < kSignificantDigits; ++i) digits[i] = i < count ? read[i] : '0';
    return;
  }

  // Sixteen correctly rounded digits. A sixteenth digit other than 5 shows on
  // which side of the half-way point the exact value lies.
  end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                      kSignificantDigits);
  ReadScientific(text, end.ptr, read, exponent);
  for (int i = 0; i < kSignificantDigits; ++i) digits[i] = read[i];
  const char sixteenth = read[kSignificantDigits];
  if (sixteenth != '5') {
    if (sixteenth > '5' && RoundUp(digits, kSignificantDigits)) ++exponent;
    return;
  }
  // Near the half-way point: an exact tie rounds up, anything else is
  // rounded correctly by the fifteen-digit conversion.
  if (IsExactSixteenDigits(magnitude, read, exponent)) {
    if (RoundUp(digits, kSignificantDigits)) ++exponent;
    return;
  }
  end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                      kSignificantDigits - 1);
  ReadScientific(text, end.ptr, digits, exponent);
}

char* WriteExponent(char* p, int exponent) {
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) *p++ = '0';
  return WriteDecimal(p, static_cast<std::uint64_t>(magnitude));
}

// Writes the number of `count` significant digits `digits` (no trailing
// zero), the first of decimal exponent `exponent`, in the form described at
// the top.
void AppendDigitsText(bool negative, const char* digits, int count, int exponent,
                      std::u16string& out) {
  char text[48];
  char* p = text;
  if (negative) *p++ = '-';
  bool scientific = exponent < -4 || exponent >= kSignificantDigits;
  if (scientific && exponent < 0) {
    const int extra_decimals = count >= 2 ? count - 2 : 0;
    if (-exponent + extra_decimals < kSignificantDigits) scientific = false;
  }

  if (scientific) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      for (int i = 1; i < count; ++i) *p++ = digits[i];
    }
    p = WriteExponent(p, exponent);
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *p++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
      *p++ = '.';
      for (int i = exponent + 1; i < count; ++i) *p++ = digits[i];
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = -1; i > exponent; --i) *p++ = '0';
    for (int i = 0; i < count; ++i) *p++ = digits[i];
  }
  AppendAscii(text, p, out);
}

// Whether a plain decimal is already written as its own text, as most
// stored numbers are: an optional '-', an integer part without leading zeros
// ("0" alone allowed, "-0" not), a fraction without trailing zeros and with
// at most three zeros before its first digit when the integer part is 0, and
// fifteen digits at most. Such a number has no digit to round and prints in
// fixed notation, exactly as written.
bool IsOwnText(std::string_view text) {
  const auto digit = [](char c) { return static_cast<unsigned>(c) - '0' <= 9; };
  const std::size_t n = text.size();
  std::size_t i = n > 0 && text[0] == '-' ? 1 : 0;
  const std::size_t integer = i;
  while (i < n && digit(text[i])) ++i;
  const std::size_t integer_digits = i - integer;
  if (integer_digits == 0 || integer_digits > kSignificantDigits) return false;
  const bool zero = text[integer] == '0';
  if (zero && integer_digits > 1) return false;
  if (i == n) return !(zero && integer == 1);
  if (text[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < n && digit(text[i])) ++i;
  if (i != n || i == fraction || text[n - 1] == '0') return false;
  if (integer_digits + (n - fraction) > kSignificantDigits) return false;
  return !zero || text.find_first_not_of('0', fraction) - fraction <= 3;
}

}  // namespace

bool AppendDecimalNumberText(std::string_view text, std::u16string& out) {
  if (IsOwnText(text)) {
    AppendAscii(text.data(), text.data() + text.size(), out);
    return true;
  }
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  char digits[kSignificantDigits];
  int count = 0;  // significant digits kept
  int total = 0;  // every digit, leading zeros too
  int whole = 0;  // digits before the point
  bool point = false;
  int first = -1;  // position of the first significant digit among all digits
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++total > kSignificantDigits) return false;
      if (!point) ++whole;
      if (first < 0 && c == '0') continue;
      if (first < 0) first = total - 1;
      digits[count++] = c;
    } else if (c == '.' && !point && total > 0) {
      point = true;
    } else {
      return false;
    }
  }
  if (total == 0 || (point && total == whole)) return false;  // "", "-", "5."
  if (count == 0) {
    out.push_back(u'0');  // zero, negative zero too
    return true;
  }
  while (digits[count - 1] == '0') --count;
  // A digit at position k (among all digits) stands for 10^(whole - 1 - k).
  AppendDigitsText(negative, digits, count, whole - 1 - first, out);
  return true;
}

void AppendNumberText(double value, std::u16string& out) {
  if (!std::isfinite(value)) {
    // A workbook cell cannot hold these; reported the way the C run time does.
    const char* word = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    for (; *word != '\0'; ++word) out.push_back(static_cast<char16_t>(*word));
    return;
  }
  if (value == 0) {
    out.push_back(u'0');  // negative zero too
    return;
  }
  char digits[kSignificantDigits];
  int exponent = 0;
  RoundToFifteenDigits(std::fabs(value), digits, exponent);
  int count = kSignificantDigits;
  while (count > 1 && digits[count - 1] == '0') --count;
  AppendDigitsText(value < 0, digits, count, exponent, out);
}

}  // namespace tuvo::cell_text
