/*
 * Checks how ClassifyNumberFormat sorts a cell's number format into number, date or currency, from
 * a built-in id or from a stored format code. A stored code outranks the id, a date part outranks
 * a currency symbol, and what shows neither is a number, times of day included. The tables of
 * codes run through ExpectKinds, which compares kinds by the words that Name gives them. The last
 * test mixes ids with contradicting codes and feeds in broken ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

constexpr NumberFormatKind kNumber = NumberFormatKind::kNumber;
constexpr NumberFormatKind kDate = NumberFormatKind::kDate;
constexpr NumberFormatKind kCurrency = NumberFormatKind::kCurrency;

// Gives failures a readable word instead of an enum value. EXPECT_EQ compares const char* by
// address, so both sides must come from this function; a literal written in a test could have
// another address.
const char* Name(NumberFormatKind kind) {
  switch (kind) {
    case NumberFormatKind::kNumber:
      return "number";
    case NumberFormatKind::kDate:
      return "date";
    case NumberFormatKind::kCurrency:
      return "currency";
  }
  // The switch has no default label, so compilers can warn when an enumerator is added without a
  // word here.
  return "?";
}

// Built-in ids whose code the workbook does not carry.
TEST(NumberFormatKind, BuiltInIds) {
  // Both ends of a range are included. The split follows what the format shows: the times 18 to 21
  // are numbers, while 22 is a date because it shows a day beside the time.
  const struct {
    int first, last;
    NumberFormatKind kind;
  } ranges[] = {
      {0, 4, kNumber},   {5, 8, kCurrency},   {9, 13, kNumber},  {14, 17, kDate},
      {18, 21, kNumber}, {22, 22, kDate},     {23, 26, kNumber}, {27, 31, kDate},
      {32, 35, kNumber}, {36, 36, kDate},     {37, 41, kNumber}, {42, 42, kCurrency},
      {43, 43, kNumber}, {44, 44, kCurrency}, {45, 49, kNumber}, {50, 54, kDate},
      {55, 56, kNumber}, {57, 58, kDate},     {59, 81, kNumber}, {164, 200, kNumber},
  };
  for (const auto& range : ranges) {
    for (int id = range.first; id <= range.last; ++id) {
      EXPECT_EQ(Name(ClassifyNumberFormat(id, "")), Name(range.kind)) << "id " << id;
    }
  }
}

struct CodeCase {
  std::string_view code;
  NumberFormatKind kind;
};

// Id 164 alone classifies as a number, as the table of ids above checks, so a date or currency
// result here can only come from the code.
void ExpectKinds(const CodeCase* begin, const CodeCase* end, int format_id = 164) {
  for (const CodeCase* c = begin; c != end; ++c) {
    EXPECT_EQ(Name(ClassifyNumberFormat(format_id, c->code)), Name(c->kind)) << c->code;
  }
}

// Dates show a year, month, day, weekday or era outside literals.
TEST(NumberFormatKind, DateCodes) {
  // One date part in one section is enough, even in the fourth, as in the code that ends in yyyy.
  // "[$-804]" names only a locale, with no symbol before the dash, so it does not make the code a
  // currency.
  const CodeCase cases[] = {
      {"yyyy/m/d", kDate},
      {"m/d/yy h:mm", kDate},
      {"yyyy/m/d h:mm", kDate},
      {"yyyy/m/d;@", kDate},
      {"yyyy\"年\"m\"月\"d\"日\"", kDate},
      {"yyyy\"年\"m\"月\"", kDate},
      {"m\"月\"d\"日\"", kDate},
      {"m-d-yy", kDate},
      {"[$-804]yyyy年m月d日", kDate},
      {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", kDate},
      {"yyyy\"年\"m\"月\"d\"日\" h:mm:ss", kDate},
      {"d-mmm-yy", kDate},
      {"mmm-yy", kDate},
      {"MMMM", kDate},
      {"m", kDate},  // alone, "m" is the month
      {"[Red]yyyy", kDate},
      {"[$-F800]dddd, mmmm dd, yyyy", kDate},
      {"[$-x-sysdate]dddd, mmmm dd, yyyy", kDate},
      {"[$-804]aaaa", kDate},  // the weekday
      {"[$-411]ggge\"年\"m\"月\"d\"日\"", kDate},
      {"0;-0;0;@\" \"yyyy", kDate},
      {"$yyyy", kDate},  // a date wins over a currency symbol
  };
  ExpectKinds(std::begin(cases), std::end(cases));
}

// A time of day or an elapsed time alone is handed over as a plain number.
TEST(NumberFormatKind, TimeOnlyCodesAreNumbers) {
  // Whether "m" is a month depends on its neighbours: after hours or before seconds it means
  // minutes. Quoted text in between does not break that link, so "mm" stays minutes when a literal
  // separates it from "h". Brackets mark elapsed time, so "[mm]" is no month either.
  const CodeCase cases[] = {
      {"h:mm", kNumber},
      {"h:mm:ss", kNumber},
      {"h:mm AM/PM", kNumber},  // the M of AM/PM is no month
      {"h:mm a/p", kNumber},
      {"[$-409]h:mm:ss AM/PM", kNumber},
      {"[$-F400]h:mm:ss AM/PM", kNumber},
      {"[h]:mm:ss", kNumber},
      {"[h]:mm", kNumber},
      {"[mm]:ss", kNumber},
      {"[ss].00", kNumber},
      {"mm:ss", kNumber},  // "m" before seconds is minutes
      {"mm:ss.0", kNumber},
      {"mmss.0", kNumber},
      {"h\"时\"mm\"分\"", kNumber},
      {"h\"时\"mm\"分\"ss\"秒\"", kNumber},
      {"上午/下午h\"时\"mm\"分\"", kNumber},
      {"上午/下午h\"时\"mm\"分\"ss\"秒\"", kNumber},
      {"h:mm:ss;@", kNumber},
  };
  ExpectKinds(std::begin(cases), std::end(cases));
}

// A currency symbol (quoted, escaped or bare) or a "[$symbol-locale]" token.
TEST(NumberFormatKind, CurrencyCodes) {
  // Inside "[$...]" the symbol is what stands before the dash, and the dash with its locale may be
  // missing, as in "[$RMB]". A quoted symbol counts here, although quoted letters do not count as
  // date parts.
  const CodeCase cases[] = {
      {"¥#,##0.00", kCurrency},
      {"\"¥\"#,##0.00", kCurrency},
      {"[$¥-804]#,##0.00", kCurrency},
      {"¥#,##0.00;¥-#,##0.00", kCurrency},
      {"\"¥\"#,##0;\"¥\"\\-#,##0", kCurrency},
      {"\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00", kCurrency},
      {"￥#,##0.00", kCurrency},
      {"\\¥#,##0.00", kCurrency},
      {"_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ", kCurrency},
      {"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)", kCurrency},
      {"$#,##0.00", kCurrency},
      {"€ #,##0.00", kCurrency},
      {"[$€-2] #,##0.00", kCurrency},
      {"#,##0.00 [$€-407]", kCurrency},
      {"£#,##0", kCurrency},
      {"[$RMB] #,##0.00", kCurrency},
      {"[$US$-409]#,##0.00", kCurrency},
  };
  ExpectKinds(std::begin(cases), std::end(cases));
}

TEST(NumberFormatKind, NumberCodes) {
  // Date letters count for nothing when quoted, escaped with a backslash, or used as the character
  // after "*" (fill) or "_" (space of that width). The "d" of "[Red]" and the "e" of an exponent
  // or of "General" are no date parts either, while the "e" in "ggge" above is.
  const CodeCase cases[] = {
      {"General", kNumber},
      {"GENERAL", kNumber},
      {"G/通用格式", kNumber},
      {"G/通用格式\"元\"", kNumber},
      {"[$-804]General", kNumber},
      {"[DBNum2][$-804]General", kNumber},
      {"[DBNum1]0", kNumber},
      {"0", kNumber},
      {"0.00", kNumber},
      {"#,##0.00", kNumber},
      {"#,##0.00 \"元\"", kNumber},
      {"0.00%", kNumber},
      {"0.00E+00", kNumber},
      {"##0.0e-0", kNumber},
      {"# ?/?", kNumber},
      {"@", kNumber},
      {"[Red]", kNumber},
      {"[Red]0.00;[Blue]-0.00", kNumber},
      {"[>=100][Red]0;0", kNumber},
      {"0_);[Red]\\(0\\)", kNumber},
      {"_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ", kNumber},
      {"\\d0", kNumber},
      {"0\\h", kNumber},
      {"\"days\" 0", kNumber},
      {"0 \"m\"", kNumber},
      {"*d0", kNumber},
      {"_m0", kNumber},
      {"[$-804]0", kNumber},
      {"[$-x-sysdate]0", kNumber},
  };
  ExpectKinds(std::begin(cases), std::end(cases));
}

// A stored code decides, whatever its id; broken codes do no harm.
TEST(NumberFormatKind, StoredCodeDecidesAndBadCodesAreSafe) {
  EXPECT_EQ(ClassifyNumberFormat(7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"), kCurrency);
  // Id 14 alone would be a date and id 0 a number; the stored code reverses both.
  EXPECT_EQ(ClassifyNumberFormat(14, "0.00"), kNumber);
  EXPECT_EQ(ClassifyNumberFormat(0, "yyyy-mm-dd"), kDate);
  // What was read before the break still decides: an open quote keeps its currency symbol, and the
  // "y" ahead of a stray quote is still a year. A lone backslash or "*" at the end has no
  // character to consume. The last code needs its explicit length, because a string_view built
  // from a plain literal would stop at the NUL and miss the "d".
  const CodeCase cases[] = {
      {"\"unterminated", kNumber},
      {"[unterminated", kNumber},
      {"[$", kNumber},
      {"0\\", kNumber},
      {"0*", kNumber},
      {"\xff\xfe\x80", kNumber},
      {"\xe4", kNumber},
      {"\xef\xbf", kNumber},
      {"\"¥", kCurrency},
      {"y\"", kDate},
      {std::string_view("0\0d", 3), kDate},
  };
  ExpectKinds(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace tuvo::cell_text
