#include "engine/document_totals.h"

#include <algorithm>
#include <fstream>

#include "platform/files.h"

namespace tuvo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string sum;
  int carry = 0;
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

// The value of the element `tag` on `line` ("  <Je>9720</Je>"), if it is one.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view tag) {
  line = Trim(line);
  if (line.size() < tag.size() + 2 || line[0] != '<' || line.substr(1, tag.size()) != tag ||
      line[tag.size() + 1] != '>') {
    return std::nullopt;
  }
  line.remove_prefix(tag.size() + 2);
  const std::size_t end = line.find("</");
  if (end == std::string_view::npos) return std::nullopt;
  return line.substr(0, end);
}

bool IsTag(std::string_view line, std::string_view tag) {
  line = Trim(line);
  return line.size() == tag.size() + 2 && line[0] == '<' && line.substr(1, tag.size()) == tag &&
         line.back() == '>';
}

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  text = Trim(text);
  Decimal value;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    value.negative_ = text[0] == '-';
    text.remove_prefix(1);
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
    if (i == text.size() || text.size() - i > 4) return std::nullopt;
    int exponent = 0;
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) return std::nullopt;
      exponent = exponent * 10 + (text[i] - '0');
    }
    scale -= minus ? -exponent : exponent;
  }
  if (scale < 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  value.digits_ = Normal(digits);
  value.scale_ = scale;
  if (value.digits_ == "0") value.negative_ = false;
  return value;
}

Decimal& Decimal::operator+=(const Decimal& other) {
  const int scale = std::max(scale_, other.scale_);
  std::string a = digits_ + std::string(static_cast<std::size_t>(scale - scale_), '0');
  std::string b = other.digits_ + std::string(static_cast<std::size_t>(scale - other.scale_), '0');
  a = Normal(a);
  b = Normal(b);
  if (negative_ == other.negative_) {
    digits_ = AddDigits(a, b);
  } else if (CompareDigits(a, b) >= 0) {
    digits_ = SubtractDigits(a, b);
  } else {
    digits_ = SubtractDigits(b, a);
    negative_ = other.negative_;
  }
  scale_ = scale;
  if (digits_ == "0") negative_ = false;
  return *this;
}

Decimal Decimal::operator*(const Decimal& other) const {
  std::string product(digits_.size() + other.digits_.size(), '0');
  for (std::size_t i = digits_.size(); i-- > 0;) {
    int carry = 0;
    for (std::size_t j = other.digits_.size(); j-- > 0;) {
      const int d =
          (product[i + j + 1] - '0') + (digits_[i] - '0') * (other.digits_[j] - '0') + carry;
      product[i + j + 1] = static_cast<char>('0' + d % 10);
      carry = d / 10;
    }
    product[i] = static_cast<char>(product[i] - '0' + carry + '0');
  }
  Decimal result;
  result.digits_ = Normal(product);
  result.scale_ = scale_ + other.scale_;
  result.negative_ = result.digits_ != "0" && negative_ != other.negative_;
  return result;
}

Decimal Decimal::Rounded(int places) const {
  if (scale_ <= places) return *this;
  const auto dropped = static_cast<std::size_t>(scale_ - places);
  std::string digits = digits_;
  if (digits.size() <= dropped) digits.insert(0, dropped - digits.size() + 1, '0');
  const bool up = digits[digits.size() - dropped] >= '5';
  Decimal result;
  result.digits_ = Normal(digits.substr(0, digits.size() - dropped));
  if (up) result.digits_ = AddDigits(result.digits_, "1");
  result.scale_ = places;
  result.negative_ = result.digits_ != "0" && negative_;
  return result;
}

std::string Decimal::Text(int min_places) const {
  std::string digits = digits_;
  int scale = scale_;
  while (scale > min_places && digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    --scale;
  }
  if (scale < min_places) {
    digits.append(static_cast<std::size_t>(min_places - scale), '0');
    scale = min_places;
  }
  if (digits.size() <= static_cast<std::size_t>(scale)) {
    digits.insert(0, static_cast<std::size_t>(scale) - digits.size() + 1, '0');
  }
  if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
  return (negative_ ? "-" : "") + digits;
}

std::optional<DocumentTotals> TotalsOfDocument(const std::string& path) {
  std::ifstream in(platform::PathOf(path), std::ios::binary);
  if (!in) return std::nullopt;
  enum class Kind { kUnknown, kVat, kBusiness, kFreight, kVehicle } kind = Kind::kUnknown;
  DocumentTotals totals;
  std::optional<Decimal> line_amount;  // a VAT goods line's <Je>, until its <Slv>
  const auto add = [&totals](Decimal& sum, std::string_view text) {
    if (std::optional<Decimal> value = Decimal::Parse(text)) {
      sum += *value;
    } else {
      ++totals.not_numbers;
    }
  };
  std::string line;
  while (std::getline(in, line)) {
    if (kind == Kind::kUnknown || kind == Kind::kBusiness) {
      if (IsTag(line, "Kp")) kind = Kind::kVat;
      if (IsTag(line, "business")) kind = Kind::kBusiness;
      if (kind == Kind::kBusiness) {
        // The fourth element of an invoice, before any amount: the consignee
        // of a freight invoice, the buyer of a motor vehicle.
        if (ValueOf(line, "shrmc")) kind = Kind::kFreight;
        if (ValueOf(line, "gfdwmc")) kind = Kind::kVehicle;
      }
    }
    if (kind == Kind::kVat) {
      totals.kind = InvoiceKind::kVatInvoice;
      if (IsTag(line, "Fp")) ++totals.invoices;
      if (IsTag(line, "Sph")) {
        ++totals.lines;
        line_amount.reset();
      }
      if (const auto je = ValueOf(line, "Je")) {
        line_amount = Decimal::Parse(*je);
        add(totals.amount, *je);
      }
      if (const auto rate = ValueOf(line, "Slv")) {
        const std::optional<Decimal> slv = Decimal::Parse(*rate);
        if (line_amount && slv) {
          totals.tax += (*line_amount * *slv).Rounded(2);
        } else if (!slv) {
          ++totals.not_numbers;
        }
      }
      continue;
    }
    if (ValueOf(line, "djh")) ++totals.invoices;
    if (kind == Kind::kFreight) {
      totals.kind = InvoiceKind::kFreightInvoice;
      if (IsTag(line, "group")) ++totals.lines;
      if (const auto v = ValueOf(line, "hjje")) add(totals.amount, *v);
      if (const auto v = ValueOf(line, "se")) add(totals.tax, *v);
    }
    if (kind == Kind::kVehicle) {
      totals.kind = InvoiceKind::kVehicleInvoice;
      if (const auto v = ValueOf(line, "bhsj")) add(totals.amount, *v);
      if (const auto v = ValueOf(line, "zzsse")) add(totals.tax, *v);
    }
  }
  if (kind == Kind::kUnknown) return std::nullopt;
  return totals;
}

}  // namespace tuvo
