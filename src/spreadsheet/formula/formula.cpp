/*
 * Computes spreadsheet formulas in one pass: a recursive-descent parser works out each operator's
 * result as soon as its operands are read, with no syntax tree in between. Evaluate makes an
 * Evaluator, whose grammar methods call one another from the loosest operator to the tightest and
 * pass Operands back up; a reference stays an unread Area until Scalar or ForEachCell asks the
 * CellSource for it. Excel errors such as #DIV/0! travel as ordinary values, while formulas
 * outside the supported set end in a thrown Unsupported. The methods share the read position, the
 * nesting depth and the switch that lets untaken IF branches be parsed without being computed.
 * ShiftReferences works apart from this, rewriting relative references in formula text.
 */
#include "spreadsheet/formula/formula.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/reading/workbook_limits.h"

namespace tuvo::formula {
namespace {

// Compared with the size of the text, so it counts bytes of UTF-8, a leading '=' included.
constexpr std::size_t kMaxFormulaCharacters = 8192;
// Bounds the recursion, and with it the stack. A pair of parentheses or a sign costs one level and
// a function call two (Unary, then If or Function), so 31 calls inside one another around a plain
// number reach level 63 and still pass, while 32 do not.
constexpr int kMaxNesting = 64;
// The most cells one range may span: far beyond an invoice sheet's sums.
constexpr std::int64_t kMaxRangeCells = 1'000'000;
// A sum this small beside its operands (2^-50 of the larger) is their binary
// error, where a formula ends in an addition or a subtraction.
constexpr double kNearZero = 8.8817841970012523e-16;

const char* const kDiv0 = "#DIV/0!";
const char* const kValueError = "#VALUE!";
const char* const kNum = "#NUM!";

// Gives up on the formula as a whole, unlike an Excel error, which is a result that other
// operators can take in. Being noreturn, it lets functions such as Function end on it without a
// return value.
[[noreturn]] void Unsupport(const std::string& what) { throw Unsupported(what); }

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass through
// untouched.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// The fifteen significant digits Excel keeps of a finite, non-zero value:
// digits[0..15) and the decimal exponent of the first.
struct Digits15 {
  // Characters '0' to '9', not terminated by a zero byte; 1234.5 is held as "123450000000000" with
  // exponent 3.
  char digits[15];
  int exponent;
};

// Expects a finite magnitude without a sign. Scientific format with 14 decimals prints one digit
// before the point and 14 after it, already rounded to fifteen: 1234.5 becomes
// "1.23450000000000e+03".
Digits15 ToDigits15(double magnitude) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  Digits15 d{};
  int n = 0;
  const char* p = buffer;
  for (; p != result.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && n < 15) d.digits[n++] = *p;
  }
  while (n < 15) d.digits[n++] = '0';
  int exponent = 0;
  if (p != result.ptr) {
    ++p;
    // from_chars accepts a leading '-' but no '+', so the plus of "e+03" has to be stepped over.
    if (*p == '+') ++p;
    std::from_chars(p, result.ptr, exponent);
  }
  d.exponent = exponent;
  return d;
}

// The modes work on the magnitude, with the sign put back afterwards: kUp moves away from zero and
// kDown toward it. Rounding -1.21 to one decimal gives -1.3 with kUp and -1.2 with kDown.
enum class RoundMode { kHalfAway, kUp, kDown };

// `value` rounded to `places` decimals (negative: tens, hundreds, ...) on the
// fifteen-digit decimal Excel shows.
double RoundDecimal(double value, int places, RoundMode mode) {
  if (value == 0 || !std::isfinite(value)) return value;
  const bool negative = value < 0;
  const Digits15 d = ToDigits15(std::fabs(value));
  const long long keep = static_cast<long long>(d.exponent) + 1 + places;  // digits kept
  // With fifteen or more digits to keep there is nothing to cut off, and below this point
  // d.digits[keep] stays inside the array.
  if (keep >= 15) return value;
  std::string kept;
  bool up = false;
  // The rounding position lies left of the first digit by more than one place, as for 0.04 at 0
  // places (keep is -1). Only kUp then leaves zero, giving 1 unit of that place.
  if (keep < 0) {
    up = mode == RoundMode::kUp;
  } else {
    kept.assign(d.digits, static_cast<std::size_t>(keep));
    // When keep is 0 this is the first digit itself: 0.5 at 0 places keeps nothing, sees '5' and
    // goes up to 1.
    const char next = d.digits[keep];
    if (mode == RoundMode::kHalfAway) {
      up = next >= '5';
    } else if (mode == RoundMode::kUp) {
      // Looks at the whole cut-off tail rather than the next digit alone, so 1.001 at 1 place goes
      // up to 1.1.
      up = std::any_of(d.digits + keep, d.digits + 15, [](char c) { return c != '0'; });
    }
  }
  // The result as the integer `kept` (+1 when rounding up) times 10^-places.
  std::string number = kept.empty() ? "0" : kept;
  // Adds one in decimal, carrying through nines. 9.996 at 2 places keeps "999", which turns to
  // "000" and gains a leading '1': "1000e-2" is 10.
  if (up) {
    int i = static_cast<int>(number.size()) - 1;
    for (; i >= 0 && number[static_cast<std::size_t>(i)] == '9'; --i) {
      number[static_cast<std::size_t>(i)] = '0';
    }
    if (i < 0) {
      number.insert(number.begin(), '1');
    } else {
      ++number[static_cast<std::size_t>(i)];
    }
  }
  number += "e" + std::to_string(-places);
  double result = 0;
  std::from_chars(number.data(), number.data() + number.size(), result);
  return negative ? -result : result;
}

// A text as Excel reads it as a number ("12", " -1,234.5 ", "50%", "1E3");
// nullopt for text that is not one. Text that may be a date or a time
// ("2024-1-5", "12:30", "1/2") is not computed here.
std::optional<double> ParseNumberText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Decided on the characters alone, before any number is tried: a ':' or '/', or a '-' past the
  // start that does not follow an E. A text such as "AB-12" therefore throws too and does not come
  // back as nullopt, while "-5" and "1E-3" go on.
  if (text.find_first_of(":/") != std::string_view::npos ||
      (text.size() > 1 && text.find('-', 1) != std::string_view::npos &&
       text[text.find('-', 1) - 1] != 'E' && text[text.find('-', 1) - 1] != 'e')) {
    Unsupport("the text \"" + std::string(text.substr(0, 40)) +
              "\" would be read as a date or a time");
  }
  bool percent = false;
  if (text.back() == '%') {
    percent = true;
    text.remove_suffix(1);
  }
  std::string plain;
  bool digits_before_point = false;
  bool seen_point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Commas are dropped only between the first digit and the point, so "1,234.5" becomes
    // "1234.5". One that stands elsewhere, as in ",5" or "1.2,3", stays in and makes from_chars
    // stop short, which gives nullopt.
    if (c == ',' && digits_before_point && !seen_point) continue;  // grouping
    if (c == '.') seen_point = true;
    if (c >= '0' && c <= '9' && !seen_point) digits_before_point = true;
    plain += c;
  }
  std::string_view p = plain;
  // from_chars takes no leading '+', so it is removed here.
  if (!p.empty() && p.front() == '+') p.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), value);
  // The whole text must be used up, so "12 kg" is no number. from_chars also reads "inf" and
  // "nan", which the isfinite test turns away.
  if (error != std::errc() || end != p.data() + p.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return percent ? value / 100 : value;
}

// A rectangle of cells on one sheet; a single reference is one of 1 x 1.
struct Area {
  // As written in the formula, without quotes; empty when the reference names no sheet.
  std::string sheet;
  // Counted from 1, both ends included, with first never above last once Reference has built the
  // area. ForEachCell relies on that order.
  std::int32_t first_row = 0, first_column = 0, last_row = 0, last_column = 0;
  bool single() const { return first_row == last_row && first_column == last_column; }
};

// What an expression gives: a value, or a reference not yet read.
struct Operand {
  // Of use only when `area` is empty; Scalar looks at `area` first.
  Value value;
  std::optional<Area> area;
};

// Serves one formula: the position and the notes about the last operation are not reset, so a
// second Run on the same object would start where the first ended.
class Evaluator {
 public:
  Evaluator(std::string_view formula, CellSource& cells) : text_(formula), cells_(cells) {}

  // Leading '=' is optional. Text left over after a complete expression, such as the ")" of
  // "1+2)", is refused rather than ignored, and a formula that yields an empty cell gives 0, as
  // "=A1" does in Excel.
  Value Run() {
    if (text_.size() > kMaxFormulaCharacters) Unsupport("the formula is too long");
    if (!text_.empty() && text_.front() == '=') ++pos_;
    Value result = Scalar(Comparison());
    SkipSpaces();
    if (pos_ != text_.size()) Unexpected();
    if (result.kind == Value::Kind::kEmpty) return Value::Number(0);
    // Excel's compensation when a formula ends in an addition or a
    // subtraction whose result is zero but for the binary error of its
    // operands: =0.5-0.4-0.1 is 0 (while =1*(0.5-0.4-0.1) is -2.77555756156289E-17).
    if (top_additive_ && result.kind == Value::Kind::kNumber && result.number != 0 &&
        std::fabs(result.number) <= top_additive_magnitude_ * kNearZero) {
      result.number = 0;
    }
    return result;
  }

 private:
  // Refuses the formula at the present position, quoting up to 12 bytes from there, so callers
  // should leave pos_ at the piece that failed.
  [[noreturn]] void Unexpected() const {
    if (pos_ >= text_.size()) Unsupport("the formula ends early");
    Unsupport("the formula has \"" + std::string(text_.substr(pos_, 12)) +
              "\" where this program cannot read it");
  }

  void SkipSpaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  bool Peek(char c) {
    SkipSpaces();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  // Skips spaces even when it then returns false; otherwise the position moves only on a match.
  // This lets the grammar try one operator after another.
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  bool Take(std::string_view s) {
    SkipSpaces();
    if (text_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }

  // Counts a level for as long as it lives, so each return path gives the level back. The depth
  // serves two purposes: the nesting limit, and telling NoteTopOperation whether an operator
  // stands outside all parentheses and calls.
  struct Nest {
    explicit Nest(int& depth) : depth_(depth) {
      if (++depth_ > kMaxNesting) Unsupport("the formula nests too deeply");
    }
    ~Nest() { --depth_; }
    int& depth_;
  };

  // --- the grammar, from the loosest operator to the tightest ---

  Operand Comparison() {
    Operand left = Concatenation();
    for (;;) {
      int op = 0;  // = <> < > <= >=
      // The two-character operators must be tried before '<' and '>'. Otherwise "<=" would be
      // taken as '<', and the '=' left behind would be refused as the start of an operand.
      if (Take("<>")) {
        op = 1;
      } else if (Take("<=")) {
        op = 4;
      } else if (Take(">=")) {
        op = 5;
      } else if (Take('=')) {
        op = 0;
      } else if (Take('<')) {
        op = 2;
      } else if (Take('>')) {
        op = 3;
      } else {
        // With no operator the operand goes back untouched, still a reference if it was one. The
        // looser and tighter levels do the same, which is how B1:B9 reaches SUM as a range.
        return left;
      }
      // The left side is reduced to a value before the right side is parsed, and the result
      // becomes the next left side, so operators of one level group from the left: 10-4-3 is
      // (10-4)-3.
      const Value a = Scalar(std::move(left));
      const Value b = Scalar(Concatenation());
      left = Operand{Compare(a, b, op), std::nullopt};
      NoteTopOperation(false, a, b);
    }
  }

  Operand Concatenation() {
    Operand left = Additive();
    while (Take('&')) {
      const Value a = Scalar(std::move(left));
      const Value b = Scalar(Additive());
      left = Operand{Join(a, b), std::nullopt};
      NoteTopOperation(false, a, b);
    }
    return left;
  }

  Operand Additive() {
    Operand left = Multiplicative();
    for (;;) {
      char op = 0;
      if (Take('+')) {
        op = '+';
      } else if (Take('-')) {
        op = '-';
      } else {
        return left;
      }
      const Value a = Scalar(std::move(left));
      const Value b = Scalar(Multiplicative());
      left = Operand{Arithmetic(a, b, op), std::nullopt};
      NoteTopOperation(true, a, b);
    }
  }

  Operand Multiplicative() {
    Operand left = Power();
    for (;;) {
      char op = 0;
      if (Take('*')) {
        op = '*';
      } else if (Take('/')) {
        op = '/';
      } else {
        return left;
      }
      const Value a = Scalar(std::move(left));
      const Value b = Scalar(Power());
      left = Operand{Arithmetic(a, b, op), std::nullopt};
      NoteTopOperation(false, a, b);
    }
  }

  // Groups from the left like the other levels, so 2^3^2 is 64. Both sides go through Unary, which
  // lets 2^-1 be read.
  Operand Power() {
    Operand left = Unary();
    while (Take('^')) {
      const Value a = Scalar(std::move(left));
      const Value b = Scalar(Unary());
      left = Operand{Arithmetic(a, b, '^'), std::nullopt};
      NoteTopOperation(false, a, b);
    }
    return left;
  }

  // Excel's negation binds tighter than ^: -2^2 is 4.
  Operand Unary() {
    // Parentheses, calls and signs all pass through here, so this one count covers them, and
    // operators inside parentheses run at depth 1 or more.
    const Nest nest(depth_);
    if (Take('-')) {
      // Calls itself, so a percent sign is applied before the minus and a run of signs such as --5
      // works. Subtracting from 0 brings the usual conversion of text and the passing on of
      // errors.
      const Value v = Scalar(Unary());
      return Operand{Arithmetic(Value::Number(0), v, '-'), std::nullopt};
    }
    if (Take('+')) return Unary();
    Operand operand = Primary();
    while (Take('%')) {
      operand =
          Operand{Arithmetic(Scalar(std::move(operand)), Value::Number(100), '/'), std::nullopt};
    }
    return operand;
  }

  Operand Primary() {
    SkipSpaces();
    if (pos_ >= text_.size()) Unexpected();
    const char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      // The inner operand is returned unread, so a range in parentheses is still a range:
      // SUM((B1:B9)) works.
      Operand inner = Comparison();
      if (!Take(')')) Unexpected();
      return inner;
    }
    if (c == '"') return Operand{Value::Text(StringLiteral()), std::nullopt};
    if (c == '#') return Operand{Value::Error(ErrorLiteral()), std::nullopt};
    if ((c >= '0' && c <= '9') || c == '.') return Operand{Value::Number(NumberLiteral()), {}};
    if (c == '{') Unsupport("the formula holds an array constant");
    std::string sheet;
    if (c == '\'') {
      // The sheet must be read in a statement of its own, because both QuotedSheet and Word move
      // pos_ and the order in which call arguments are evaluated is not fixed.
      sheet = QuotedSheet();
      return Operand{Value{}, Reference(sheet, Word())};
    }
    const std::string_view word = Word();
    if (word.empty()) Unexpected();
    if (pos_ < text_.size() && text_[pos_] == '!') {
      ++pos_;
      return Operand{Value{}, Reference(std::string(word), Word())};
    }
    // A word before '(' is taken as a function before it is tried as a cell, since a function's
    // name may be spelled like one, as LOG10 is.
    if (Peek('(')) {
      ++pos_;
      // IF is kept apart from the other functions because it may hand back a reference, where
      // Function gives a finished value.
      if (EqualsNoCase(word, "IF")) return If();
      return Operand{Function(word), std::nullopt};
    }
    if (EqualsNoCase(word, "TRUE")) return Operand{Value::Boolean(true), std::nullopt};
    if (EqualsNoCase(word, "FALSE")) return Operand{Value::Boolean(false), std::nullopt};
    return Operand{Value{}, Reference({}, word)};
  }

  // A run of the characters of names and references.
  std::string_view Word() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      // Bytes from 0x80 up count as part of a word, so an unquoted sheet name in UTF-8 is taken
      // whole. Spaces are not skipped, and the result may be empty; callers check for that.
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '.' || c == '$' || c >= 0x80)) {
        break;
      }
      ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
  }

  std::string QuotedSheet() {
    ++pos_;  // '
    std::string name;
    for (;;) {
      if (pos_ >= text_.size()) Unexpected();
      const char c = text_[pos_++];
      if (c == '\'') {
        // A doubled quote stands for one quote in the name, so 'It''s'!A1 is on the sheet It's.
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          name += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      name += c;
    }
    if (pos_ >= text_.size() || text_[pos_] != '!') Unexpected();
    ++pos_;
    return name;
  }

  // "A1", "$B$7": false for anything else.
  static bool ParseCell(std::string_view word, std::int32_t& row, std::int32_t& column) {
    std::size_t i = 0;
    if (i < word.size() && word[i] == '$') ++i;
    std::int64_t col = 0;
    const std::size_t letters = i;
    while (i < word.size() && std::isalpha(static_cast<unsigned char>(word[i])) &&
           i - letters < 3) {
      // Letters are digits of base 26 running from 1 to 26: "AB" gives 1*26+2 = 28.
      col = col * 26 + (Upper(word[i]) - 'A' + 1);
      ++i;
    }
    if (i == letters) return false;
    if (i < word.size() && word[i] == '$') ++i;
    std::int64_t r = 0;
    const std::size_t digits = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9' && i - digits < 8) {
      r = r * 10 + (word[i] - '0');
      ++i;
    }
    if (i == digits || i != word.size() || r < 1 || r > kMaxRows || col > kMaxColumns) {
      return false;
    }
    row = static_cast<std::int32_t>(r);
    column = static_cast<std::int32_t>(col);
    return true;
  }

  // Must be called right after Word gave `word`, as it looks for ':' at the present position. The
  // second corner takes the sheet of the first, so a range end with its own sheet name is refused.
  Area Reference(std::string sheet, std::string_view word) {
    Area area;
    area.sheet = std::move(sheet);
    if (!ParseCell(word, area.first_row, area.first_column)) {
      if (word.empty()) Unexpected();
      Unsupport("the formula refers to \"" + std::string(word.substr(0, 40)) +
                "\", which is not a cell (a defined name, a whole row or column)");
    }
    area.last_row = area.first_row;
    area.last_column = area.first_column;
    if (pos_ < text_.size() && text_[pos_] == ':') {
      ++pos_;
      std::int32_t row = 0;
      std::int32_t column = 0;
      const std::string_view second = Word();
      if (!ParseCell(second, row, column)) {
        Unsupport("the formula refers to the range end \"" + std::string(second.substr(0, 40)) +
                  "\"");
      }
      // The corners may come in any order: B9:A1 becomes rows 1 to 9 and columns 1 to 2.
      area.first_row = std::min(area.first_row, row);
      area.last_row = std::max(area.last_row, row);
      area.first_column = std::min(area.first_column, column);
      area.last_column = std::max(area.last_column, column);
    }
    return area;
  }

  std::string StringLiteral() {
    ++pos_;  // "
    std::string text;
    for (;;) {
      if (pos_ >= text_.size()) Unexpected();
      const char c = text_[pos_++];
      if (c == '"') {
        // A doubled quote inside the literal stands for one quote, so "a""b" holds a"b.
        if (pos_ < text_.size() && text_[pos_] == '"') {
          text += '"';
          ++pos_;
          continue;
        }
        return text;
      }
      text += c;
    }
  }

  std::string ErrorLiteral() {
    static constexpr std::string_view kErrors[] = {"#DIV/0!", "#N/A",  "#NAME?", "#NULL!",
                                                   "#NUM!",   "#REF!", "#VALUE!"};
    for (std::string_view e : kErrors) {
      // Matched without regard to case but returned in the capital spelling of the table, so #n/a
      // becomes #N/A.
      if (EqualsNoCase(text_.substr(pos_, e.size()), e)) {
        pos_ += e.size();
        return std::string(e);
      }
    }
    Unexpected();
  }

  double NumberLiteral() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() &&
           ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.')) {
      ++pos_;
    }
    // Takes the longest run that looks like a number and leaves the judgement to from_chars. For
    // "1E" or "1.2.3" it stops before pos_, and the formula is refused.
    if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text_.data() + begin, text_.data() + pos_, value);
    if (error != std::errc() || end != text_.data() + pos_ || !std::isfinite(value)) {
      // Goes back to the start of the number so that the message quotes it.
      pos_ = begin;
      Unexpected();
    }
    return value;
  }

  // Keeps whether the last operation outside any parentheses or function
  // (the formula's own last one) is an addition or a subtraction, and the
  // larger of its operands.
  void NoteTopOperation(bool additive, const Value& a, const Value& b) {
    // At depth 0 the last operation noted is the outermost one, because it is computed last: in
    // 1-2*3 the product is noted first and then replaced by the subtraction. A formula that is one
    // IF or SUM notes nothing. Operands that are not numbers count as 0 in the magnitude.
    if (depth_ != 0) return;
    top_additive_ = additive;
    top_additive_magnitude_ = std::max(a.kind == Value::Kind::kNumber ? std::fabs(a.number) : 0.0,
                                       b.kind == Value::Kind::kNumber ? std::fabs(b.number) : 0.0);
  }

  // --- values ---

  Value Read(const Area& area, std::int32_t row, std::int32_t column) {
    // In a branch that is only parsed no cell is asked for; the default value stands in and the
    // computing methods ignore it.
    if (!evaluating_) return {};
    return cells_.Cell(area.sheet, row, column);
  }

  // The one value of an operand; a reference to more than one cell is not
  // one value (Excel would intersect it with the formula's row or column).
  Value Scalar(Operand operand) {
    if (!operand.area) return std::move(operand.value);
    // Tested whether or not the branch is being evaluated, so a misplaced range is refused even in
    // the branch an IF does not take.
    if (!operand.area->single()) Unsupport("a range stands where one value is wanted");
    return Read(*operand.area, operand.area->first_row, operand.area->first_column);
  }

  // Calls `each` with every cell value of `area`, row by row.
  template <typename Each>
  void ForEachCell(const Area& area, Each&& each) {
    // Multiplied in 64 bits, as rows times columns of a large range can pass 32 bits before the
    // limit is compared.
    const std::int64_t cells = static_cast<std::int64_t>(area.last_row - area.first_row + 1) *
                               (area.last_column - area.first_column + 1);
    if (cells > kMaxRangeCells) Unsupport("a range spans more than a million cells");
    if (!evaluating_) return;
    for (std::int32_t r = area.first_row; r <= area.last_row; ++r) {
      for (std::int32_t c = area.first_column; c <= area.last_column; ++c) each(Read(area, r, c));
    }
  }

  // A value as a number for arithmetic: nullopt with `error` set when it is
  // not one.
  static std::optional<double> ToNumber(const Value& v, Value& error) {
    // Callers must test the result and not `error`, which is written only on failure. Empty cells
    // are 0 and booleans 1 or 0; the empty text is not a number and gives #VALUE!. Text resembling
    // a date throws from ParseNumberText.
    switch (v.kind) {
      case Value::Kind::kEmpty:
        return 0.0;
      case Value::Kind::kNumber:
      case Value::Kind::kBoolean:
        return v.number;
      case Value::Kind::kText: {
        const std::optional<double> n = ParseNumberText(v.text);
        if (!n) error = Value::Error(kValueError);
        return n;
      }
      case Value::Kind::kError:
        error = v;
        return std::nullopt;
    }
    return std::nullopt;
  }

  // Turns overflow and undefined results into #NUM!, so infinities and NaN never enter a numeric
  // result made through it.
  static Value Finite(double v) { return std::isfinite(v) ? Value::Number(v) : Value::Error(kNum); }

  Value Arithmetic(const Value& a, const Value& b, char op) {
    if (!evaluating_) return {};
    // Errors are passed on before any conversion, and the left one wins when both sides hold one.
    if (a.kind == Value::Kind::kError) return a;
    if (b.kind == Value::Kind::kError) return b;
    Value error;
    const std::optional<double> x = ToNumber(a, error);
    if (!x) return error;
    const std::optional<double> y = ToNumber(b, error);
    if (!y) return error;
    switch (op) {
      case '+':
        return Finite(*x + *y);
      case '-':
        return Finite(*x - *y);
      case '*':
        return Finite(*x * *y);
      case '/':
        // Tested before dividing, since the infinity would otherwise come out of Finite as #NUM!.
        if (*y == 0) return Value::Error(kDiv0);
        return Finite(*x / *y);
      default:  // ^
        // std::pow gives 1 for 0^0 and infinity for 0^-1, where Excel has #NUM! and #DIV/0!. A
        // negative base with a fractional exponent gives NaN, which Finite makes #NUM!.
        if (*x == 0 && *y == 0) return Value::Error(kNum);
        if (*x == 0 && *y < 0) return Value::Error(kDiv0);
        return Finite(std::pow(*x, *y));
    }
  }

  static std::string ToText(const Value& v) {
    switch (v.kind) {
      case Value::Kind::kNumber:
        return NumberText(v.number);
      case Value::Kind::kBoolean:
        return v.number != 0 ? "TRUE" : "FALSE";
      case Value::Kind::kText:
        return v.text;
      // Empty cells become the empty text. Errors would too, so callers pass them on before they
      // ask for text.
      default:
        return {};
    }
  }

  Value Join(const Value& a, const Value& b) {
    if (!evaluating_) return {};
    if (a.kind == Value::Kind::kError) return a;
    if (b.kind == Value::Kind::kError) return b;
    return Value::Text(ToText(a) + ToText(b));
  }

  // Excel's order across types: numbers, then texts (without regard to
  // case), then FALSE, TRUE; an empty cell is 0, "" or FALSE beside them.
  // Numbers compare at the fifteen digits Excel keeps: 0.1+0.2 = 0.3.
  Value Compare(Value a, Value b, int op) {
    if (!evaluating_) return {};
    if (a.kind == Value::Kind::kError) return a;
    if (b.kind == Value::Kind::kError) return b;
    const auto fill = [](Value& empty, const Value& other) {
      if (empty.kind != Value::Kind::kEmpty) return;
      if (other.kind == Value::Kind::kText) {
        empty = Value::Text("");
      } else if (other.kind == Value::Kind::kBoolean) {
        empty = Value::Boolean(false);
      } else {
        empty = Value::Number(0);
      }
    };
    // The order makes two empty cells equal: the first call turns `a` into 0, and the second then
    // fills `b` to match it.
    fill(a, b);
    fill(b, a);
    const auto rank = [](const Value& v) {
      return v.kind == Value::Kind::kNumber ? 0 : v.kind == Value::Kind::kText ? 1 : 2;
    };
    int order = 0;
    // Different types are ordered by rank alone without converting, so the text "1" is greater
    // than the number 99.
    if (rank(a) != rank(b)) {
      order = rank(a) < rank(b) ? -1 : 1;
    } else if (a.kind == Value::Kind::kText) {
      const std::string x = UpperAscii(a.text);
      const std::string y = UpperAscii(b.text);
      order = x < y ? -1 : x > y ? 1 : 0;
    } else {
      const double x = Significant15(a.number);
      const double y = Significant15(b.number);
      order = x < y ? -1 : x > y ? 1 : 0;
    }
    switch (op) {
      case 0:
        return Value::Boolean(order == 0);
      case 1:
        return Value::Boolean(order != 0);
      case 2:
        return Value::Boolean(order < 0);
      case 3:
        return Value::Boolean(order > 0);
      case 4:
        return Value::Boolean(order <= 0);
      default:
        return Value::Boolean(order >= 0);
    }
  }

  static double Significant15(double v) {
    if (v == 0 || !std::isfinite(v)) return v;
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    // Keeps the original value where from_chars fails. The largest double rounds up at fifteen
    // digits to a number beyond the range, and from_chars then leaves `out` as it was.
    double out = v;
    std::from_chars(buffer, r.ptr, out);
    return out;
  }

  // --- functions ---

  // The arguments of a call up to its ')': each an operand, or nothing for
  // an argument left empty ("IF(A1,,1)"). IF evaluates only the branch it takes.
  struct Arguments {
    std::vector<std::optional<Operand>> list;
  };

  std::optional<Operand> Argument() {
    // Only looks at the separator and leaves it for the caller to take.
    if (Peek(',') || Peek(')')) return std::nullopt;
    return Comparison();
  }

  Arguments ReadArguments() {
    Arguments args;
    // Starts after the '(' and goes past the ')'. "SUM()" gives an empty list, while "SUM(1,)"
    // gives two entries, the second without a value.
    if (Take(')')) return args;
    for (;;) {
      args.list.push_back(Argument());
      if (Take(')')) return args;
      if (!Take(',')) Unexpected();
    }
  }

  // The argument read while evaluating only when `wanted`.
  std::optional<Operand> ArgumentIf(bool wanted) {
    const bool was = evaluating_;
    // Combined with the earlier state, so an IF nested in a skipped branch cannot switch
    // evaluation back on. The skipped text is still parsed, because pos_ has to get past it;
    // syntax errors and unknown functions in it are therefore refused as well.
    evaluating_ = was && wanted;
    std::optional<Operand> arg = Argument();
    evaluating_ = was;
    return arg;
  }

  // Returns false on failure too, so callers must look at `error`. Text counts only when it spells
  // TRUE or FALSE; the text "1" gives #VALUE!.
  static bool Truth(const Value& v, Value& error) {
    switch (v.kind) {
      case Value::Kind::kEmpty:
        return false;
      case Value::Kind::kNumber:
      case Value::Kind::kBoolean:
        return v.number != 0;
      case Value::Kind::kText:
        if (EqualsNoCase(v.text, "TRUE")) return true;
        if (!EqualsNoCase(v.text, "FALSE")) error = Value::Error(kValueError);
        return false;
      case Value::Kind::kError:
        error = v;
        return false;
    }
    return false;
  }

  // The branch taken stays a reference where it is one, as in Excel:
  // SUM(IF(A1>0,B1:B9,C1)) sums a range.
  Operand If() {
    const Nest nest(depth_);
    const std::optional<Operand> condition = Argument();
    if (!condition) Unsupport("IF without a condition");
    Value error;
    const Value c = Scalar(*condition);
    const bool truth = evaluating_ && Truth(c, error);
    const bool failed = error.kind == Value::Kind::kError;
    std::optional<Operand> then_value;
    std::optional<Operand> else_value;
    bool has_else = false;
    if (Take(',')) {
      // A condition that is an error switches off both branches, so neither reads a cell, but both
      // are still parsed to reach the ')'.
      then_value = ArgumentIf(truth && !failed);
      if (Take(',')) {
        has_else = true;
        else_value = ArgumentIf(!truth && !failed);
      }
    }
    if (!Take(')')) Unexpected();
    const auto value = [](Value v) { return Operand{std::move(v), std::nullopt}; };
    if (!evaluating_) return {};
    if (failed) return value(error);
    // A branch left empty between commas counts as 0: IF(TRUE,,1) is 0.
    if (truth) return then_value ? std::move(*then_value) : value(Value::Number(0));
    // A missing third argument differs from an empty one: with a false condition IF(A1,1) gives
    // FALSE and IF(A1,1,) gives 0.
    if (!has_else) return value(Value::Boolean(false));
    return else_value ? std::move(*else_value) : value(Value::Number(0));
  }

  // SUM, MIN, MAX: references give their numbers (text and booleans in them
  // left out), other arguments are read as numbers.
  Value Aggregate(const Arguments& args, int which) {
    // `which` is 0 for SUM, 1 for MIN and 2 for MAX. With no number found, all three give 0, the
    // starting total.
    if (!evaluating_) return {};
    double total = 0;
    bool any = false;
    std::optional<Value> error;
    const auto add = [&](double n) {
      if (which == 0) {
        total += n;
      } else if (!any) {
        total = n;
      } else {
        total = which == 1 ? std::min(total, n) : std::max(total, n);
      }
      any = true;
    };
    for (const std::optional<Operand>& arg : args.list) {
      if (error) break;
      if (!arg) {
        add(0);
        continue;
      }
      if (arg->area) {
        // Text in a cell is passed over even where it reads as a number: with the text "5" in A1,
        // SUM(A1) is 0 but SUM("5") is 5. The first error met decides the result.
        ForEachCell(*arg->area, [&](const Value& v) {
          if (error) return;
          if (v.kind == Value::Kind::kError) error = v;
          if (v.kind == Value::Kind::kNumber) add(v.number);
        });
        continue;
      }
      Value failure;
      const std::optional<double> n = ToNumber(arg->value, failure);
      if (!n) {
        error = failure;
        break;
      }
      add(*n);
    }
    if (error) return *error;
    return Finite(total);
  }

  Value Logical(const Arguments& args, bool all) {
    if (!evaluating_) return {};
    bool any = false;
    // Starts from the value that changes nothing: TRUE for AND, FALSE for OR.
    bool result = all;
    std::optional<Value> error;
    const auto take = [&](bool b) {
      result = all ? (result && b) : (result || b);
      any = true;
    };
    // Does not stop once the result is settled, so AND(FALSE,1/0) is #DIV/0! and not FALSE.
    for (const std::optional<Operand>& arg : args.list) {
      if (!arg) Unsupport("an empty argument of AND or OR");
      if (arg->area) {
        ForEachCell(*arg->area, [&](const Value& v) {
          if (error) return;
          if (v.kind == Value::Kind::kError) error = v;
          if (v.kind == Value::Kind::kNumber || v.kind == Value::Kind::kBoolean) {
            take(v.number != 0);
          }
        });
        continue;
      }
      Value failure;
      const bool b = Truth(arg->value, failure);
      if (failure.kind == Value::Kind::kError) return failure;
      take(b);
    }
    if (error) return *error;
    // Ranges holding only text and empty cells give nothing to judge, which is #VALUE! and neither
    // TRUE nor FALSE.
    if (!any) return Value::Error(kValueError);
    return Value::Boolean(result);
  }

  // The arguments' scalar values; `count` of them when count >= 0, else `min`..`max`.
  std::vector<Value> Scalars(const std::string& name, Arguments args, std::size_t min,
                             std::size_t max) {
    // Callers index v[0] and v[1] on the strength of this check. It also runs for calls in a
    // skipped branch.
    if (args.list.size() < min || args.list.size() > max) {
      Unsupport(name + " with " + std::to_string(args.list.size()) + " arguments");
    }
    std::vector<Value> values;
    for (std::optional<Operand>& arg : args.list) {
      // An argument left empty still takes its place in the list, so the positions of the later
      // ones hold.
      values.push_back(arg ? Scalar(std::move(*arg)) : Value{});
    }
    return values;
  }

  // The pointer is into `values` and lasts only as long as that vector; null when there is no
  // error.
  static const Value* FirstError(const std::vector<Value>& values) {
    for (const Value& v : values) {
      if (v.kind == Value::Kind::kError) return &v;
    }
    return nullptr;
  }

  Value Round(const std::vector<Value>& v, RoundMode mode) {
    if (const Value* e = FirstError(v)) return *e;
    Value error;
    const std::optional<double> x = ToNumber(v[0], error);
    if (!x) return error;
    const std::optional<double> places = ToNumber(v[1], error);
    if (!places) return error;
    // A fraction in the number of places is dropped toward zero: 2.9 means 2.
    const double p = std::trunc(*places);
    // Settled before the cast, which is undefined for a double outside the range of int. Past 400
    // decimals no double has digits left to round, and past 400 places left of the point nothing
    // of it remains.
    if (p > 400 || p < -400) return Value::Number(p > 0 ? *x : 0);
    return Finite(RoundDecimal(*x, static_cast<int>(p), mode));
  }

  Value Text(const std::vector<Value>& v) {
    if (const Value* e = FirstError(v)) return *e;
    const std::string code = ToText(v[1]);
    if (code == "@") return Value::Text(ToText(v[0]));
    double number = 0;
    if (v[0].kind == Value::Kind::kText) {
      const std::optional<double> n = ParseNumberText(v[0].text);
      if (!n) return v[0];  // text that is not a number stays as it is
      number = *n;
    } else {
      number = v[0].number;  // empty 0, booleans 1 and 0
      // A boolean keeps its word whatever number format is asked for: TEXT(TRUE,"0.00") is "TRUE".
      if (v[0].kind == Value::Kind::kBoolean) return Value::Text(ToText(v[0]));
    }
    if (EqualsNoCase(code, "General") ||
        code == "G/\xE9\x80\x9A\xE7\x94\xA8\xE6\xA0\xBC\xE5\xBC\x8F") {
      return Value::Text(NumberText(number));
    }
    // 0, 0.00, #,##0, #,##0.00, with a closing % or not.
    std::string_view c = code;
    bool percent = false;
    if (!c.empty() && c.back() == '%') {
      percent = true;
      c.remove_suffix(1);
    }
    bool grouping = false;
    // Takes off the grouping part and leaves "0" or "0.00", so one set of checks serves both the
    // plain and the grouped formats.
    if (c.substr(0, 4) == "#,##") {
      grouping = true;
      c.remove_prefix(4);
    }
    if (c.empty() || c.front() != '0') Unsupport("TEXT with the format \"" + code + "\"");
    c.remove_prefix(1);
    int places = 0;
    if (!c.empty() && c.front() == '.') {
      c.remove_prefix(1);
      while (!c.empty() && c.front() == '0') {
        ++places;
        c.remove_prefix(1);
      }
      // A point must be followed by 1 to 15 zeros; "0." is refused.
      if (places == 0 || places > 15) Unsupport("TEXT with the format \"" + code + "\"");
    }
    if (!c.empty()) Unsupport("TEXT with the format \"" + code + "\"");
    // Done before rounding, so the places count on the percentage: 0.1256 with "0.0%" becomes
    // 12.56, then 12.6, and is written "12.6%".
    if (percent) number *= 100;
    const double rounded = RoundDecimal(number, places, RoundMode::kHalfAway);
    // Keeps the whole part within fifteen digits, so with at most 15 decimals the text is no
    // longer than 31 characters and fits the buffer below.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 1e15) {
      Unsupport("TEXT of a number this large");
    }
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(rounded),
                                 std::chars_format::fixed, places);
    std::string digits(buffer, r.ptr);
    if (grouping) {
      const std::size_t point = digits.find('.');
      std::size_t end = point == std::string::npos ? digits.size() : point;
      // Goes from the point leftward, so an inserted comma never shifts a position still to be
      // used: "1234567.50" becomes "1234,567.50", then "1,234,567.50".
      while (end > 3) {
        end -= 3;
        digits.insert(end, 1, ',');
      }
    }
    // The sign comes from the rounded number, so -0.4 with the format "0" is written "0" and not
    // "-0".
    std::string out = rounded < 0 ? "-" + digits : digits;
    if (percent) out += '%';
    return Value::Text(out);
  }

  Value Function(std::string_view spelled) {
    const Nest nest(depth_);
    std::string name = UpperAscii(spelled);
    // Workbook files store newer functions with this prefix; without it they match the names
    // below.
    if (name.rfind("_XLFN.", 0) == 0) name.erase(0, 6);
    // Reads the arguments when called, which moves pos_ past the ')'. Each branch below must call
    // it exactly once, and an unknown name is refused without reading them.
    const auto args = [&] { return ReadArguments(); };
    if (name == "SUM") return Aggregate(args(), 0);
    if (name == "MIN") return Aggregate(args(), 1);
    if (name == "MAX") return Aggregate(args(), 2);
    if (name == "AND") return Logical(args(), true);
    if (name == "OR") return Logical(args(), false);
    if (name == "CONCATENATE") {
      const std::vector<Value> v = Scalars(name, args(), 1, 255);
      // Stops only after the arguments are parsed, since even a skipped call has to bring pos_
      // past its ')'.
      if (!evaluating_) return {};
      if (const Value* e = FirstError(v)) return *e;
      std::string joined;
      for (const Value& each : v) joined += ToText(each);
      return Value::Text(joined);
    }
    if (name == "ROUND" || name == "ROUNDUP" || name == "ROUNDDOWN") {
      const std::vector<Value> v = Scalars(name, args(), 2, 2);
      if (!evaluating_) return {};
      return Round(v, name == "ROUND"     ? RoundMode::kHalfAway
                      : name == "ROUNDUP" ? RoundMode::kUp
                                          : RoundMode::kDown);
    }
    if (name == "INT" || name == "ABS" || name == "NOT" || name == "VALUE") {
      const std::vector<Value> v = Scalars(name, args(), 1, 1);
      if (!evaluating_) return {};
      if (v[0].kind == Value::Kind::kError) return v[0];
      Value error;
      if (name == "NOT") {
        const bool b = Truth(v[0], error);
        return error.kind == Value::Kind::kError ? error : Value::Boolean(!b);
      }
      // VALUE takes no boolean, while INT and ABS go on and read TRUE as 1.
      if (name == "VALUE" && v[0].kind == Value::Kind::kBoolean) return Value::Error(kValueError);
      const std::optional<double> x = ToNumber(v[0], error);
      if (!x) return error;
      // Goes down and not toward zero: INT(-1.5) is -2.
      if (name == "INT") return Finite(std::floor(*x));
      if (name == "ABS") return Finite(std::fabs(*x));
      return Finite(*x);
    }
    if (name == "TEXT") {
      const std::vector<Value> v = Scalars(name, args(), 2, 2);
      if (!evaluating_) return {};
      return Text(v);
    }
    Unsupport("the function " + std::string(spelled.substr(0, 40)));
  }

  // A view, not a copy: the formula's characters must outlive the evaluator.
  std::string_view text_;
  CellSource& cells_;
  // Never beyond text_.size(), which the substr calls depend on, as they throw past the end.
  std::size_t pos_ = 0;
  int depth_ = 0;
  // False while an untaken IF branch is parsed; changed only by ArgumentIf, which restores it.
  bool evaluating_ = true;
  bool top_additive_ = false;
  double top_additive_magnitude_ = 0;
};

}  // namespace

Value Evaluate(std::string_view formula, CellSource& cells) {
  return Evaluator(formula, cells).Run();
}

// Moves the relative parts of each cell reference and copies the rest: "=A1+$B$2" moved by 2 rows
// and 1 column becomes "=B3+$B$2". It works on the text alone and does not check that the formula
// can be computed.
std::string ShiftReferences(std::string_view formula, std::int32_t rows, std::int32_t columns) {
  std::string out;
  std::size_t i = 0;
  const auto is_word = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '$' || c >= 0x80;
  };
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"' || c == '\'') {  // a string or a quoted sheet name, as it is
      // A doubled quote needs no special care: it ends one quoted run and starts the next, and
      // both are copied unchanged. An unclosed quote takes the rest of the formula.
      const std::size_t end = formula.find(c, i + 1);
      const std::size_t stop = end == std::string_view::npos ? formula.size() : end + 1;
      out.append(formula.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (!is_word(static_cast<unsigned char>(c))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < formula.size() && is_word(static_cast<unsigned char>(formula[end]))) ++end;
    const std::string_view word = formula.substr(i, end - i);
    // A word before '(' or '!' is a function or a sheet name and must not move, even when it is
    // spelled like a cell, as LOG10 is.
    const bool name = end < formula.size() && (formula[end] == '(' || formula[end] == '!');
    // $?LETTERS$?DIGITS, and nothing else, is a cell reference.
    std::size_t p = 0;
    const bool column_fixed = p < word.size() && word[p] == '$';
    if (column_fixed) ++p;
    const std::size_t letters = p;
    while (p < word.size() && std::isalpha(static_cast<unsigned char>(word[p]))) ++p;
    const std::size_t letters_end = p;
    const bool row_fixed = p < word.size() && word[p] == '$';
    if (row_fixed) ++p;
    const std::size_t digits = p;
    while (p < word.size() && word[p] >= '0' && word[p] <= '9') ++p;
    // Also leaves numbers such as 1E5 alone, since they start with a digit and so have no column
    // letters, and names with more than 3 letters.
    if (name || letters_end == letters || letters_end - letters > 3 || digits == p ||
        p != word.size()) {
      out.append(word);
      i = end;
      continue;
    }
    std::int64_t column = 0;
    for (std::size_t k = letters; k < letters_end; ++k)
      column = column * 26 + (Upper(word[k]) - 'A' + 1);
    std::int64_t row = 0;
    for (std::size_t k = digits; k < p && k - digits < 8; ++k) row = row * 10 + (word[k] - '0');
    if (!column_fixed) column += columns;
    if (!row_fixed) row += rows;
    // Checked for the fixed parts too, before any text is written, so no reference outside the
    // sheet is produced.
    if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) {
      Unsupport("a shared formula's reference leaves the sheet");
    }
    std::string letters_text;
    // The reverse of the base-26 reading above, where no digit is zero, hence the n - 1: 28 gives
    // 'B' and leaves 1, which gives 'A', so "AB"; 26 gives 'Z' and ends.
    for (std::int64_t n = column; n > 0; n = (n - 1) / 26) {
      letters_text.insert(letters_text.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    out += (column_fixed ? "$" : "") + letters_text + (row_fixed ? "$" : "") + std::to_string(row);
    i = end;
  }
  return out;
}

std::string NumberText(double value) {
  std::u16string text;
  cell_text::AppendNumberText(value, text);
  // Narrows each UTF-16 unit to one char, which keeps the text intact only as long as it is ASCII.
  return std::string(text.begin(), text.end());
}

}  // namespace tuvo::formula
