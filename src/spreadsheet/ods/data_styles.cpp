/*
 * Builds each format code piece by piece from parser events and resolves names only when asked.
 * Start opens a data style and appends a fragment for each child element it knows, Text gathers
 * the characters of a literal, and End writes them out quoted and closes the style; current_,
 * kind_ and text_ carry the state between these calls. Conditional sections and parent styles are
 * stored as names and looked up in FormatCode and DataStyleOf, so a style may name one that is
 * defined later. KindOf joins both lookups, classifies the code and caches the answer.
 */
#include "spreadsheet/ods/data_styles.h"

#include <charconv>

namespace tuvo::ods {
namespace {

// Cell styles inherit their data style through at most this many parents.
constexpr int kMaxParents = 16;

// Gives a count from 0 to 30. An attribute that is missing, empty, negative, followed by other
// characters ("2x") or too large for an int yields `fallback`; "500" yields 30, which bounds the
// strings the callers build from it.
int NumberAttribute(const char** attributes, std::string_view local, int fallback) {
  const char* text = Attribute(attributes, kNumberNs, local);
  if (text == nullptr) text = Attribute(attributes, {}, local);  // loext:min-decimal-places
  if (text == nullptr) return fallback;
  int value = 0;
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0) return fallback;
  return value < 30 ? value : 30;
}

bool IsLong(const char** attributes) {
  const char* style = Attribute(attributes, kNumberNs, "style");
  return style != nullptr && std::string_view(style) == "long";
}

bool IsTrue(const char** attributes, std::string_view local) {
  const char* value = Attribute(attributes, kNumberNs, local);
  return value != nullptr && std::string_view(value) == "true";
}

// "0", "#,##0", "0.00": the digits of a number:number or the mantissa of a
// number:scientific-number.
std::string DigitsCode(const char** attributes) {
  const int integers = NumberAttribute(attributes, "min-integer-digits", 1);
  const int decimals = NumberAttribute(attributes, "decimal-places", 0);
  const int shown = NumberAttribute(attributes, "min-decimal-places", decimals);
  std::string code(static_cast<std::size_t>(integers), '0');
  // Padding to four places first guarantees a digit place before the comma: "0" becomes "###0",
  // then "#,##0". Five integer digits need no padding and give "00,000".
  if (IsTrue(attributes, "grouping")) {
    while (code.size() < 4) code.insert(code.begin(), '#');
    code.insert(code.size() - 3, 1, ',');
  } else if (code.empty()) {
    code = "#";
  }
  // Decimals that must show are 0, the optional rest #: three places with a minimum of one give
  // ".0##". A minimum above the number of places counts as that number.
  if (decimals > 0) {
    code += '.';
    code.append(static_cast<std::size_t>(shown < decimals ? shown : decimals), '0');
    if (shown < decimals) code.append(static_cast<std::size_t>(decimals - shown), '#');
  }
  return code;
}

// "value()>=0" as the condition of an Excel section, "[>=0]".
std::string ConditionCode(std::string_view condition) {
  std::string code;
  for (const char c : condition) {
    if (c != ' ') code += c;
  }
  // The operator must be in front before it is rewritten, so the prefix goes first: "value() != 0"
  // becomes "!=0", then "[<>0]"; "==" loses one sign.
  if (code.rfind("value()", 0) == 0) code.erase(0, 7);
  if (code.rfind("!=", 0) == 0) code.replace(0, 2, "<>");
  if (code.rfind("==", 0) == 0) code.erase(0, 1);
  return "[" + code + "]";
}

}  // namespace

// Needs an open data style, which End checks before calling. Characters collect in a quoted run
// that is flushed before anything that has to stand outside the quotes: a"b becomes "a"\""b".
void DataStyles::AppendLiteral(std::string_view text) {
  // A percentage style's "%" is Excel's percent sign, not a literal.
  std::string quoted;
  const auto flush = [&] {
    if (!quoted.empty()) current_->code += "\"" + quoted + "\"";
    quoted.clear();
  };
  for (const char c : text) {
    if (c == '"') {
      flush();
      current_->code += "\\\"";
    } else if (c == '%' && kind_ == "percentage-style") {
      flush();
      current_->code += '%';
    } else {
      quoted += c;
    }
  }
  flush();
}

void DataStyles::Start(const Name& n, const char** attributes) {
  if (!kinds_.empty()) kinds_.clear();  // a style may change what they say
  if (n.ns == kNumberNs && current_ == nullptr) {
    if (n.local.size() > 6 && n.local.substr(n.local.size() - 6) == "-style") {
      const char* name = Attribute(attributes, kStyleNs, "name");
      // Without a name current_ stays null, so the children of this style are passed over too.
      if (name == nullptr) return;
      // A later style of the same name replaces the earlier one entirely, hence the reset below.
      // The pointer stays valid while other styles are added, since std::map never moves its
      // elements.
      current_ = &data_styles_[name];
      *current_ = DataStyle{};
      kind_ = std::string(n.local);
      elapsed_ =
          kind_ == "time-style" &&
          Attribute(attributes, kNumberNs, "truncate-on-overflow") != nullptr &&
          std::string_view(Attribute(attributes, kNumberNs, "truncate-on-overflow")) == "false";
    }
    return;
  }
  if (n.Is(kStyleNs, "style")) {
    const char* name = Attribute(attributes, kStyleNs, "name");
    const char* family = Attribute(attributes, kStyleNs, "family");
    if (name == nullptr || (family != nullptr && std::string_view(family) != "table-cell")) return;
    const char* parent = Attribute(attributes, kStyleNs, "parent-style-name");
    const char* data = Attribute(attributes, kStyleNs, "data-style-name");
    cell_styles_[name] = CellStyle{parent != nullptr ? parent : "", data != nullptr ? data : ""};
    return;
  }
  // Outside a data style nothing more counts; this also skips the style:map elements of cell
  // styles, which are conditional cell formats.
  if (current_ == nullptr) return;
  if (n.Is(kStyleNs, "map")) {
    const char* condition = Attribute(attributes, kStyleNs, "condition");
    const char* applied = Attribute(attributes, kStyleNs, "apply-style-name");
    if (condition != nullptr && applied != nullptr) {
      current_->maps.emplace_back(ConditionCode(condition), applied);
    }
    return;
  }
  if (n.ns != kNumberNs) return;
  std::string& code = current_->code;
  const std::string_view e = n.local;
  // Only the state is set here: the characters follow in one or more Text calls, and End appends
  // the finished literal to the code.
  if (e == "text" || e == "currency-symbol") {
    in_text_ = true;
    in_symbol_ = e == "currency-symbol";
    text_.clear();
  } else if (e == "number") {
    code += DigitsCode(attributes);
  } else if (e == "scientific-number") {
    code +=
        DigitsCode(attributes) + "E+" +
        std::string(static_cast<std::size_t>(NumberAttribute(attributes, "min-exponent-digits", 2)),
                    '0');
  } else if (e == "fraction") {
    code += "# ?/?";
  } else if (e == "text-content") {
    code += '@';
  } else if (e == "boolean") {
    // Excel's sections stand for positive, negative and zero, so any number but 0 shows TRUE.
    code += "\"TRUE\";\"TRUE\";\"FALSE\"";
  } else if (e == "year") {
    code += IsLong(attributes) ? "yyyy" : "yy";
  } else if (e == "month") {
    code += IsTrue(attributes, "textual") ? (IsLong(attributes) ? "mmmm" : "mmm")
                                          : (IsLong(attributes) ? "mm" : "m");
  } else if (e == "day") {
    code += IsLong(attributes) ? "dd" : "d";
  } else if (e == "day-of-week") {
    code += IsLong(attributes) ? "dddd" : "ddd";
  } else if (e == "era") {
    code += IsLong(attributes) ? "ggg" : "g";
  } else if (e == "hours") {
    code += elapsed_ ? (IsLong(attributes) ? "[hh]" : "[h]") : (IsLong(attributes) ? "hh" : "h");
    elapsed_ = false;  // only the first unit of an elapsed time is unbounded
  } else if (e == "minutes") {
    // The same letters as for a month: Excel takes them as minutes next to hours or seconds, so
    // the fragments must keep the order of the elements.
    code += IsLong(attributes) ? "mm" : "m";
  } else if (e == "seconds") {
    code += IsLong(attributes) ? "ss" : "s";
    const int decimals = NumberAttribute(attributes, "decimal-places", 0);
    if (decimals > 0) code += "." + std::string(static_cast<std::size_t>(decimals), '0');
  } else if (e == "am-pm") {
    code += "AM/PM";
  }
  // number:quarter and number:week-of-year have no Excel code; they show
  // dates, and the day or month beside them says so.
}

void DataStyles::End(const Name& n) {
  if (current_ == nullptr || n.ns != kNumberNs) return;
  if (in_text_ && (n.local == "text" || n.local == "currency-symbol")) {
    in_text_ = false;
    if (in_symbol_) {
      // Quoted whatever it holds: "¥", "US$", "CNY"; an empty one is the
      // locale's currency, "¤".
      std::string symbol;
      // A quote inside the symbol would end the quoted text early, so it is dropped.
      for (const char c : text_) {
        if (c != '"') symbol += c;
      }
      current_->code += "\"" + (symbol.empty() ? std::string("\u00A4") : symbol) + "\"";
    } else {
      AppendLiteral(text_);
    }
  } else if (n.local == kind_) {
    // Only the element that opened the style closes it; its code stays in data_styles_.
    current_ = nullptr;
  }
}

void DataStyles::Text(std::string_view text) {
  // The size is checked before the append, so the piece that crosses 1024 bytes is kept whole and
  // later ones are dropped.
  if (in_text_ && text_.size() < 1024) text_.append(text);
}

std::string DataStyles::FormatCode(std::string_view name) const {
  const auto found = data_styles_.find(name);
  if (found == data_styles_.end()) return {};
  std::string code;
  // Conditional sections come first, the style's own code last as the one for all other numbers: a
  // map of ">=0" to a style "#,##0", with "-#,##0" as own code, gives "[>=0]#,##0;-#,##0". Only
  // the applied style's own section is used, not its maps, so styles that name each other cannot
  // loop.
  for (const auto& [condition, applied] : found->second.maps) {
    const auto section = data_styles_.find(applied);
    code += condition +
            (section == data_styles_.end() || section->second.code.empty() ? std::string("General")
                                                                           : section->second.code) +
            ";";
  }
  code += found->second.code.empty() ? std::string("General") : found->second.code;
  return code;
}

std::string_view DataStyles::DataStyleOf(std::string_view cell_style) const {
  // Visits at most kMaxParents styles, the cell's own included, so a cycle of parents ends as
  // well. The view returned points into cell_styles_ and must not outlive a change to that entry.
  for (int hop = 0; hop < kMaxParents && !cell_style.empty(); ++hop) {
    const auto found = cell_styles_.find(cell_style);
    if (found == cell_styles_.end()) break;
    if (!found->second.data_style.empty()) return found->second.data_style;
    cell_style = found->second.parent;
  }
  return {};
}

cell_text::NumberFormatKind DataStyles::KindOf(std::string_view cell_style,
                                               bool* has_format) const {
  const auto cached = kinds_.find(cell_style);
  if (cached != kinds_.end()) {
    if (has_format != nullptr) *has_format = cached->second.second;
    return cached->second.first;
  }
  const std::string_view data = DataStyleOf(cell_style);
  // A data style that is named but not defined counts as no format, so the caller can fall back on
  // the cell's value type.
  const bool known = !data.empty() && data_styles_.count(data) != 0;
  const cell_text::NumberFormatKind kind =
      known ? cell_text::ClassifyNumberFormat(164, FormatCode(data))
            : cell_text::NumberFormatKind::kNumber;
  // Cells name the styles the file defines, or a few others: no more
  // answers are kept than there are styles.
  if (kinds_.size() <= cell_styles_.size()) kinds_.emplace(cell_style, std::make_pair(kind, known));
  if (has_format != nullptr) *has_format = known;
  return kind;
}

}  // namespace tuvo::ods
