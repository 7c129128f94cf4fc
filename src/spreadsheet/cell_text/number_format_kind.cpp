// Which kind of value a number format makes of a numeric cell: a plain number,
// a date, or a currency amount.
//
// A date format is one that shows a year, month, day, weekday or era. A format
// that shows only a time of day or an elapsed time ("h:mm", "[h]:mm:ss",
// "mm:ss") hands the cell over as a plain number. A currency format is one
// whose code holds a currency symbol (¥ ￥ $ € £ ..., quoted, escaped or bare)
// or a "[$symbol-locale]" token that names a symbol; "[$-804]" names only a
// locale. Colours, conditions and "[DBNum1]"-style numeral tokens do not
// matter. When the workbook carries no code for a built-in id, the id decides.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

// Built-in ids without a stored code. Dates: 14-17 and 22 (language
// independent), 27-31, 36, 50-54, 57 and 58 (Chinese). Time of day or elapsed
// time, handed over as numbers: 18-21, 45-47, 32-35, 55, 56. Currency: 5-8
// (currency) and 42, 44 (accounting with a symbol); 41 and 43 carry none.
NumberFormatKind KindOfBuiltInId(int id) {
  const auto in = [id](int first, int last) { return id >= first && id <= last; };
  if (in(14, 17) || id == 22 || in(27, 31) || id == 36 || in(50, 54) || in(57, 58)) {
    return NumberFormatKind::kDate;
  }
  if (in(5, 8) || id == 42 || id == 44) return NumberFormatKind::kCurrency;
  return NumberFormatKind::kNumber;
}

// Reads one UTF-8 code point at `pos` and advances past it. A malformed
// sequence yields its first byte as a code point of its own.
char32_t NextCodePoint(std::string_view code, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(code[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xC0 && lead < 0xE0) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
    value = lead & 0x07u;
  }
  if (length > 1) {
    if (pos + length > code.size()) length = 1;
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(pos + i) & 0xC0u) != 0x80u) {
        length = 1;
        break;
      }
      value = (value << 6) | (byte(pos + i) & 0x3Fu);
    }
    if (length == 1) value = lead;
  }
  pos += length;
  return value;
}

// Currency symbols (the Unicode currency-symbol category, full-width forms
// included).
bool IsCurrencySymbol(char32_t c) {
  if (c < 0x80) return c == U'$';
  return (c >= 0xA2 && c <= 0xA5) ||  // ¢ £ ¤ ¥
         c == 0x058F || c == 0x060B || c == 0x07FE || c == 0x07FF || c == 0x09F2 || c == 0x09F3 ||
         c == 0x09FB || c == 0x0AF1 || c == 0x0BF9 || c == 0x0E3F || c == 0x17DB ||
         (c >= 0x20A0 && c <= 0x20CF) ||  // ₠ .. € .. ₿
         c == 0xA838 || c == 0xFDFC || c == 0xFE69 || c == 0xFF04 || c == 0xFFE0 || c == 0xFFE1 ||
         c == 0xFFE5 || c == 0xFFE6;  // ￠ ￡ ￥ ￦
}

bool HasCurrencySymbol(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (IsCurrencySymbol(NextCodePoint(text, pos))) return true;
  }
  return false;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[pos + i]) != word[i]) return false;
  }
  return true;
}

// Collects what a format code shows, section by section.
class FormatScanner {
 public:
  explicit FormatScanner(std::string_view code) : code_(code) {}

  NumberFormatKind Classify() {
    std::size_t pos = 0;
    while (pos < code_.size() && !has_date_) {
      const char c = code_[pos];
      switch (c) {
        case '"': {  // a literal up to the closing quote
          const std::size_t end = code_.find('"', pos + 1);
          const std::size_t stop = end == std::string_view::npos ? code_.size() : end;
          if (HasCurrencySymbol(code_.substr(pos + 1, stop - pos - 1))) has_currency_ = true;
          pos = end == std::string_view::npos ? code_.size() : end + 1;
          break;
        }
        case '\\':  // the next character is a literal
        case '*':   // the next character fills the cell
        case '_':   // the next character's width is left blank
          ++pos;
          if (pos < code_.size() && IsCurrencySymbol(NextCodePoint(code_, pos))) {
            has_currency_ = true;
          }
          break;
        case '[':
          pos = Bracket(pos);
          break;
        case ';':
          EndSection();
          ++pos;
          break;
        default:
          pos = Token(pos);
          break;
      }
    }
    EndSection();
    if (has_date_) return NumberFormatKind::kDate;
    if (has_time_) return NumberFormatKind::kNumber;
    if (has_currency_) return NumberFormatKind::kCurrency;
    return NumberFormatKind::kNumber;
  }

 private:
  enum class Last { kNone, kHour, kMinute, kSecond, kOther };

  // "[h]" "[mm]" "[ss]": elapsed time; "[$¥-804]": currency symbol and
  // locale; anything else (colour, condition, "[DBNum1]") shows no value part.
  std::size_t Bracket(std::size_t pos) {
    const std::size_t end = code_.find(']', pos + 1);
    const std::size_t stop = end == std::string_view::npos ? code_.size() : end;
    const std::string_view inside = code_.substr(pos + 1, stop - pos - 1);
    if (!inside.empty() && inside[0] == '$') {
      const std::string_view symbol = inside.substr(1, inside.find('-', 1) - 1);
      if (!symbol.empty()) has_currency_ = true;
    } else if (!inside.empty()) {
      const char first = Lower(inside[0]);
      bool same = first == 'h' || first == 'm' || first == 's';
      for (const char c : inside) same = same && Lower(c) == first;
      if (same) {
        if (first == 'h') Hour();
        if (first == 'm') Minute();
        if (first == 's') Second();
      }
    }
    return end == std::string_view::npos ? code_.size() : end + 1;
  }

  // Every branch moves past what it looked at (a run of one letter, a
  // marker, one code point), so a code is read in one pass.
  std::size_t Token(std::size_t pos) {
    const char c = Lower(code_[pos]);
    const auto run = [&] { return RunLength(pos); };
    switch (c) {
      case 'y':
      case 'd':
        DatePart();
        return pos + run();
      case 'h':
        Hour();
        return pos + run();
      case 's':
        Second();
        return pos + run();
      case 'm':
        if (last_ == Last::kHour) {
          Minute();
        } else {
          ResolvePendingMonth();
          pending_month_ = true;
          last_ = Last::kMinute;
        }
        return pos + run();
      case 'a':
        if (StartsWithNoCase(code_, pos, "am/pm")) return Marker(pos + 5);
        if (StartsWithNoCase(code_, pos, "a/p")) return Marker(pos + 3);
        if (run() >= 3) DatePart();  // "aaa", "aaaa": the weekday
        return pos + run();
      case 'g':
        if (StartsWithNoCase(code_, pos, "general")) return pos + 7;
        if (pos + 1 < code_.size() && code_[pos + 1] == '/') return LocalGeneral(pos + 2);
        DatePart();  // era
        return pos + run();
      case 'e':
        if (pos + 1 < code_.size() && (code_[pos + 1] == '+' || code_[pos + 1] == '-')) {
          return pos + 2;  // scientific notation
        }
        DatePart();  // year of the era
        return pos + run();
      case 'b':
        if (pos + 1 < code_.size() && (code_[pos + 1] == '1' || code_[pos + 1] == '2')) {
          return pos + 2;  // calendar prefix
        }
        DatePart();  // Buddhist year
        return pos + run();
      default: {
        if (IsCurrencySymbol(NextCodePoint(code_, pos))) has_currency_ = true;
        return pos;
      }
    }
  }

  // "G/通用格式" and the like: the localised name of the General format.
  std::size_t LocalGeneral(std::size_t pos) const {
    while (pos < code_.size() && static_cast<unsigned char>(code_[pos]) >= 0x80) ++pos;
    return pos;
  }

  std::size_t RunLength(std::size_t pos) const {
    const char c = Lower(code_[pos]);
    std::size_t end = pos + 1;
    while (end < code_.size() && Lower(code_[end]) == c) ++end;
    return end - pos;
  }

  std::size_t Marker(std::size_t next) {
    has_time_ = true;
    return next;
  }

  void DatePart() {
    ResolvePendingMonth();
    has_date_ = true;
    last_ = Last::kOther;
  }

  void Hour() {
    ResolvePendingMonth();
    has_time_ = true;
    last_ = Last::kHour;
  }

  void Minute() {
    ResolvePendingMonth();
    has_time_ = true;
    last_ = Last::kMinute;
  }

  // An "m" just before seconds is minutes, not the month.
  void Second() {
    pending_month_ = false;
    has_time_ = true;
    last_ = Last::kSecond;
  }

  void ResolvePendingMonth() {
    if (pending_month_) {
      pending_month_ = false;
      has_date_ = true;
    }
  }

  void EndSection() {
    ResolvePendingMonth();
    last_ = Last::kNone;
  }

  std::string_view code_;
  Last last_ = Last::kNone;
  bool pending_month_ = false;
  bool has_date_ = false;
  bool has_time_ = false;
  bool has_currency_ = false;
};

}  // namespace

NumberFormatKind ClassifyNumberFormat(int format_id, std::string_view format_code) {
  if (format_code.empty()) return KindOfBuiltInId(format_id);
  return FormatScanner(format_code).Classify();
}

}  // namespace tuvo::cell_text
