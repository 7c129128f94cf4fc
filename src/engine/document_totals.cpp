/*
 * Adds up invoices, lines, amounts and tax in exact decimal arithmetic, one written value at a
 * time. Text is parsed into a sign, a whole-number magnitude and a scale, the count of digits
 * after the point, so 12.50 is 1250 with scale 2. The magnitude sits in a 64-bit integer while it
 * is small enough and otherwise in a digit string; the arithmetic tries the integer first and
 * falls back to the string. The running totals react to a value by its column, so a line's first
 * value must come before its amount, and its amount before its rate.
 */
#include "engine/document_totals.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace tuvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Carriage returns are dropped from the end only. Text made up of nothing but blanks becomes
// empty, which Parse refuses.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// `digits` with its leading zeros removed ("0" for none left).
std::string Normal(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// Compares two digit strings without leading zeros.
int CompareDigits(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number; only at equal length does
  // character order match numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
  // The loop runs on while a carry is left, so 95 + 7 gets its third digit: 2 carry 1, 0 carry 1,
  // then 1, reversed to 102.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int d = x + y + carry;
    sum.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return Normal(sum);
}

// a - b for a >= b.
std::string SubtractDigits(const std::string& a, const std::string& b) {
  // A borrow left after the last digit would be lost, hence the need for a >= b. 100 - 1 gives 9,
  // 9, 0 from the right, and Normal turns 099 into 99.
  std::string difference;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    difference.push_back(static_cast<char>('0' + d));
  }
  std::reverse(difference.begin(), difference.end());
  return Normal(difference);
}

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  text = Trim(text);
  Decimal value;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    value.negative_ = text[0] == '-';
    text.remove_prefix(1);
  }
  // Most values are plain decimals of at most 18 digits: read as a number
  // at once; the rest below.
  {
    std::uint64_t small = 0;
    int scale = 0;
    int kept = 0;  // digits taken into `small` from its first that is not 0
    bool point = false;
    bool any = false;
    std::size_t i = 0;
    // Stopping at 19 digits keeps `small` below 10^19, which still fits 64 bits. Leading zeros are
    // not counted in `kept`, but those after the point do raise the scale: 0.050 is 50 with scale
    // 3.
    for (; i < text.size() && kept < 19; ++i) {
      const char c = text[i];
      if (IsDigit(c)) {
        any = true;
        if (point) ++scale;
        if (small != 0 || c != '0') {
          small = small * 10 + static_cast<std::uint64_t>(c - '0');
          ++kept;
        }
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    // Taken only when the whole text was read with at most 18 digits. An exponent, a stray
    // character or a 19th digit leaves it to the slower reading, which starts again from the first
    // digit.
    if (i == text.size() && kept < 19) {
      if (!any) return std::nullopt;
      value.small_ = small;
      value.scale_ = scale;
      if (small == 0) value.negative_ = false;
      return value;
    }
  }
  std::string digits;
  int scale = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
    } else {
      digits.push_back(text[i]);
      if (point) ++scale;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'E' && text[i] != 'e') return std::nullopt;
    ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
    // An E without digits is refused, and so are more than four characters after its sign. This
    // bounds the exponent at 9999, and with it the zeros appended below.
    if (i == text.size() || text.size() - i > 4) return std::nullopt;
    int exponent = 0;
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      exponent = exponent * 10 + (text[i] - '0');
    }
    // A positive exponent lowers the scale: 1.5E3 is 15 with scale 1 - 3 = -2, which becomes 1500
    // with scale 0. 1.5E-3 is 15 with scale 4.
    scale -= minus ? -exponent : exponent;
  }
  if (scale < 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  value.scale_ = scale;
  value.digits_ = Normal(std::move(digits));
  // Zero carries no sign, so -0.00 is never printed with a minus.
  if (value.digits_ == "0") value.negative_ = false;
  if (value.digits_.size() < 19) {  // below 10^18
    for (const char digit : value.digits_) value.small_ = value.small_ * 10 + (digit - '0');
    value.digits_.clear();
  } else {
    value.big_ = true;
  }
  return value;
}

namespace {

// 10^n for n from 0 to 18.
std::uint64_t PowerOfTen(int n) {
  std::uint64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// `value` times 10^n into `out`, when it stays below `limit`.
bool Scaled(std::uint64_t value, int n, std::uint64_t limit, std::uint64_t& out) {
  // 10^19 and above are not computed: times such a power only zero stays small.
  if (n > 18) {
    out = 0;
    return value == 0;
  }
  return !__builtin_mul_overflow(value, PowerOfTen(n), &out) && out < limit;
}

}  // namespace

// Afterwards small_ is stale and digits_ holds the magnitude, so big_ must be tested before either
// is read.
void Decimal::MakeBig() {
  if (big_) return;
  digits_ = std::to_string(small_);
  big_ = true;
}

std::string Decimal::Digits() const { return big_ ? digits_ : std::to_string(small_); }

Decimal& Decimal::operator+=(const Decimal& other) {
  // Both magnitudes are brought to the larger scale before they are added: 1.5 + 0.25 becomes 150
  // + 25 = 175 with scale 2.
  const int scale = std::max(scale_, other.scale_);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (!big_ && !other.big_ && Scaled(small_, scale - scale_, kSmallLimit, a) &&
      Scaled(other.small_, scale - other.scale_, kSmallLimit, b)) {
    if (negative_ == other.negative_) {
      if (a + b < kSmallLimit) {
        small_ = a + b;
        scale_ = scale;
        return *this;
      }
    } else {
      // With opposite signs the smaller magnitude is taken from the larger, as unsigned numbers
      // cannot go below zero, and the larger one gives the sign.
      small_ = a >= b ? a - b : b - a;
      if (a < b) negative_ = other.negative_;
      scale_ = scale;
      if (small_ == 0) negative_ = false;
      return *this;
    }
  }
  // Reached with this value still unchanged, also when only the sum was too large. The result
  // stays a digit string even if it would fit the integer again.
  MakeBig();
  std::string a_digits = digits_ + std::string(static_cast<std::size_t>(scale - scale_), '0');
  std::string b_digits =
      other.Digits() + std::string(static_cast<std::size_t>(scale - other.scale_), '0');
  a_digits = Normal(a_digits);
  b_digits = Normal(b_digits);
  if (negative_ == other.negative_) {
    digits_ = AddDigits(a_digits, b_digits);
  } else if (CompareDigits(a_digits, b_digits) >= 0) {
    digits_ = SubtractDigits(a_digits, b_digits);
  } else {
    digits_ = SubtractDigits(b_digits, a_digits);
    negative_ = other.negative_;
  }
  scale_ = scale;
  if (digits_ == "0") negative_ = false;
  return *this;
}

Decimal Decimal::operator*(const Decimal& other) const {
  Decimal result;
  // The scales add up: 1.25 * 0.3 is 125 * 3 = 375 with scale 3, or 0.375.
  result.scale_ = scale_ + other.scale_;
  std::uint64_t product = 0;
  if (!big_ && !other.big_ && !__builtin_mul_overflow(small_, other.small_, &product) &&
      product < kSmallLimit) {
    result.small_ = product;
    result.negative_ = product != 0 && negative_ != other.negative_;
    return result;
  }
  const std::string a = Digits();
  const std::string b = other.Digits();
  // Long multiplication: a product has at most as many digits as both factors together, and a[i] *
  // b[j] lands at i + j + 1. For 12 * 34 this fills 0408, which Normal cuts to 408.
  std::string digits(a.size() + b.size(), '0');
  for (std::size_t i = a.size(); i-- > 0;) {
    int carry = 0;
    for (std::size_t j = b.size(); j-- > 0;) {
      const int d = (digits[i + j + 1] - '0') + (a[i] - '0') * (b[j] - '0') + carry;
      digits[i + j + 1] = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    // No earlier row has reached digits[i], so it is still 0 and takes the last carry as a single
    // digit.
    digits[i] = static_cast<char>(digits[i] - '0' + carry + '0');
  }
  result.big_ = true;
  result.digits_ = Normal(digits);
  result.negative_ = result.digits_ != "0" && negative_ != other.negative_;
  return result;
}

// Rounds half away from zero, since only the magnitude is rounded: 2.345 to 2 places splits 2345
// into 234 and 5, giving 2.35, and -2.345 gives -2.35. A value with no more than `places` decimals
// is returned as it is, without added zeros.
Decimal Decimal::Rounded(int places) const {
  if (scale_ <= places) return *this;
  const int dropped_places = scale_ - places;
  Decimal result;
  result.scale_ = places;
  if (!big_) {
    // Below 10^18 every digit past the 18th is 0: more places dropped round to 0.
    std::uint64_t kept = 0;
    bool up = false;
    if (dropped_places <= 18) {
      const std::uint64_t power = PowerOfTen(dropped_places);
      kept = small_ / power;
      up = small_ % power >= power / 10 * 5;
    }
    result.small_ = kept + (up ? 1 : 0);
    result.negative_ = result.small_ != 0 && negative_;
    return result;
  }
  const auto dropped = static_cast<std::size_t>(dropped_places);
  std::string digits = digits_;
  // Zeros in front leave at least one digit before the dropped ones, so the part kept is never
  // empty.
  if (digits.size() <= dropped) digits.insert(0, dropped - digits.size() + 1, '0');
  const bool up = digits[digits.size() - dropped] >= '5';
  result.big_ = true;
  result.digits_ = Normal(digits.substr(0, digits.size() - dropped));
  if (up) result.digits_ = AddDigits(result.digits_, "1");
  result.negative_ = result.digits_ != "0" && negative_;
  return result;
}

std::string Decimal::Text(int min_places) const {
  std::string digits = Digits();
  int scale = scale_;
  // Only zeros after the point are dropped, and only beyond `min_places`: 1.500 with a minimum of
  // 2 becomes 1.50.
  while (scale > min_places && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    --scale;
  }
  if (scale < min_places) {
    digits.append(static_cast<std::size_t>(min_places - scale), '0');
    scale = min_places;
  }
  // Leaves a digit before the point: 5 with scale 2 becomes 005, then 0.05.
  if (digits.size() <= static_cast<std::size_t>(scale)) {
    digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
  }
  if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  return (negative_ ? "-" : "") + digits;
}

RunningTotals::RunningTotals(const TemplateLayout& layout) : layout_(layout) {
  totals_.kind = layout.kind;
  static_assert(kMasterplateSize <= 32, "a column's bit in counted_");
  // Sets one bit for each column that the totals depend on. Column 0 stands for none and is passed
  // over; a column with two roles sets the same bit twice.
  for (const int column : {1, layout.first_line_column, layout.totals.amount_column,
                           layout.totals.tax_column, layout.totals.rate_column}) {
    if (column != 0) counted_ |= 1u << column;
  }
}

void RunningTotals::Add(Decimal& sum, std::string_view text) {
  if (std::optional<Decimal> value = Decimal::Parse(text)) {
    sum += *value;
  } else {
    // Text that is no number, empty text included, leaves the sum alone and is counted instead.
    ++totals_.not_numbers;
  }
}

void RunningTotals::TakeCounted(int column, std::string_view value) {
  // An invoice's first value opens it; a line's first value opens the line.
  if (column == 1) ++totals_.invoices;
  // The tests are separate, not alternatives, because one column may have several roles. Clearing
  // the amount before the amount test keeps a line from being taxed on the previous line's amount.
  if (column == layout_.first_line_column) {
    ++totals_.lines;
    line_amount_.reset();
  }
  if (column == layout_.totals.amount_column) {
    std::optional<Decimal> amount = Decimal::Parse(value);
    if (amount) {
      totals_.amount += *amount;
    } else {
      ++totals_.not_numbers;
    }
    // Kept for the rate that follows; an amount that could not be read leaves it empty, so the
    // line adds no tax.
    if (layout_.totals.rate_column != 0) line_amount_ = std::move(amount);
  }
  if (column == layout_.totals.tax_column) Add(totals_.tax, value);
  if (column == layout_.totals.rate_column) {
    const std::optional<Decimal> rate = Decimal::Parse(value);
    if (line_amount_ && rate) {
      // Tax is rounded for each line before it is summed: 1000.50 at 0.13 is 130.0650, which adds
      // 130.07.
      totals_.tax += (*line_amount_ * *rate).Rounded(2);
    } else if (!rate) {
      ++totals_.not_numbers;
    }
  }
}

}  // namespace tuvo
