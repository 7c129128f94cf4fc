// The text of a currency-formatted number. The automation interface hands such
// a value over as a currency amount: a 64-bit count of ten-thousandths, the
// exact binary value of the double rounded to four decimals with ties to even
// (1.12345, whose double is 1.12345000000000005..., gives 1.1235). Its text is
// a plain decimal: no symbol, no grouping, at most four decimals with trailing
// zeros and a bare point removed ("1.5", "-1.5", "0.0009", "0").
#include <cmath>
#include <cstdint>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/decimal_digits.h"

namespace tuvo::cell_text {
namespace {

// Rounds `value` x 10000 to an integer, ties to even, from the exact binary
// value. False when the result does not fit a 64-bit signed count.
bool TenThousandthsFromDouble(double value, std::int64_t& result) {
  if (!std::isfinite(value)) return false;
  if (value == 0) {
    result = 0;
    return true;
  }
  const bool negative = value < 0;
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binary_exponent);
  // |value| = mantissa x 2^(binary_exponent - 53), mantissa below 2^53, and
  // |value| x 10000 = (mantissa x 625) x 2^(binary_exponent - 49).
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const std::uint64_t scaled = mantissa * 625;  // below 2^63
  const int shift = binary_exponent - 49;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t magnitude = 0;
  if (shift >= 0) {
    if (shift >= 63 || scaled > (limit >> shift)) return false;
    magnitude = scaled << shift;
  } else if (-shift < 64) {
    const int right = -shift;
    magnitude = scaled >> right;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << right) - 1);
    const std::uint64_t half = std::uint64_t{1} << (right - 1);
    if (remainder > half || (remainder == half && (magnitude & 1) != 0)) ++magnitude;
    if (magnitude > limit) return false;
  }  // else below 2^-64 of a unit: rounds to zero
  result =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

void AppendCurrencyAmountText(std::int64_t ten_thousandths, std::u16string& out) {
  char text[32];
  char* p = text;
  std::uint64_t magnitude = static_cast<std::uint64_t>(ten_thousandths);
  if (ten_thousandths < 0) {
    *p++ = '-';
    magnitude = 0 - magnitude;
  }
  p = WriteDecimal(p, magnitude / 10000);
  auto fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    *p++ = '.';
    for (unsigned divisor = 1000; fraction != 0; divisor /= 10) {
      *p++ = static_cast<char>('0' + fraction / divisor);
      fraction %= divisor;
    }
  }
  AppendAscii(text, p, out);
}

bool AppendCurrencyText(double value, std::u16string& out) {
  std::int64_t ten_thousandths = 0;
  if (!TenThousandthsFromDouble(value, ten_thousandths)) return false;
  AppendCurrencyAmountText(ten_thousandths, out);
  return true;
}

}  // namespace tuvo::cell_text
