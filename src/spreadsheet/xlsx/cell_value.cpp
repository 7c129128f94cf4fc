/*
 * Decodes the raw text of a cell record according to its kind, giving either display text or a
 * value for formula evaluation. Shared strings are looked up by index, while numbers and dates
 * become a double that is written through the number format of the cell's xf. StoredValue returns
 * what it can decode itself and hands texts and undecodable values to AppendCellValueText, so
 * failures are worded in one place. Results computed by a formula take a separate entry but share
 * the same number and boolean formatting. No state is kept between calls; strings, styles and the
 * date system come from the context.
 */
#include "spreadsheet/xlsx/cell_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/utf8.h"
#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/iso_date.h"
#include "spreadsheet/xlsx/text_item.h"
#include "spreadsheet/xlsx/xlsx_errors.h"

namespace tuvo::xlsx {
namespace {

// A plain decimal such as "-61.855" with at most 15 digits: the digits as an
// integer are exact in a double, and so is the power of ten, so one division
// rounds as from_chars does. False for any other text.
bool ParsePlainDecimal(std::string_view text, double& value) {
  // Indexed by the number of decimals. A point needs a digit before it and 15 digits is the limit,
  // so the index is at most 14.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = -1;  // digits after the point, -1 before it
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Leading zeros count as well: "0.1234567890123456" has 17 digits and is left to from_chars.
      if (++count > 15) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0 && count > 0) {
      decimals = 0;
    } else {
      return false;
    }
  }
  if (count == 0 || decimals == 0) return false;  // "", "-", ".5" and "5." go the long way
  // "-61.855" arrives here with digits 61855 and decimals 3: 61855 / 1000 gives 61.855, negated
  // below. Without a point decimals is still -1, and the divisor is 1.
  const double magnitude = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

// Tries the plain decimal first and leaves exponents and longer digit strings to from_chars. A
// false result may still have changed `value`.
bool ParseNumber(std::string_view text, double& value) {
  text = TrimXmlWhitespace(text);
  // from_chars takes no leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  if (ParsePlainDecimal(text, value)) return true;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // The whole text must be used up, so "12abc" fails. from_chars also reads "inf" and "nan", which
  // the finite check refuses.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The unsigned target makes from_chars refuse a minus sign, and a number too large for size_t
// comes back as an error code.
bool ParseIndex(std::string_view text, std::size_t& value) {
  text = TrimXmlWhitespace(text);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

void AppendCellValueText(const SheetRow& row, const CellRecord& cell, std::int32_t column,
                         const CellValueContext& context, std::u16string& out) {
  // Puts the cell's position before the cause. The cases below count on this raising: after a
  // failed parse or range check they would otherwise go on with an unusable value.
  auto fail = [&](SpreadsheetFailure code, const std::string& cause) {
    Fail(code, CellPrefix(context.file_name, context.sheet_name, row.number(), column) + cause);
  };
  switch (cell.kind) {
    case CellKind::kEmpty:
      return;
    case CellKind::kString:
      out.append(row.Text(cell));
      return;
    case CellKind::kSharedString: {
      std::size_t index = 0;
      if (!ParseIndex(row.Raw(cell), index)) {
        fail(SpreadsheetFailure::kCorrupt,
             "the shared string index \"" + Excerpt(row.Raw(cell)) + "\" is not a number");
      }
      // Indexes count from 0, so with 3 shared strings index 2 is the last one accepted.
      if (index >= context.strings->size()) {
        fail(SpreadsheetFailure::kCorrupt, "the cell refers to shared string " +
                                               std::to_string(index) + ", but the workbook has " +
                                               std::to_string(context.strings->size()));
      }
      out.append(context.strings->Get(index));
      return;
    }
    case CellKind::kNumber: {
      const cell_text::NumberFormatKind kind = context.styles->FormatKind(cell.xf);
      // Only this format kind can take its text from the stored digits; the others need the value
      // as a double.
      if (kind == cell_text::NumberFormatKind::kNumber) {
        // A plain decimal as most writers store it: its text comes from its
        // digits, without the round trip through a double.
        std::string_view stored = TrimXmlWhitespace(row.Raw(cell));
        if (!stored.empty() && stored.front() == '+') stored.remove_prefix(1);
        if (cell_text::AppendDecimalNumberText(stored, out)) return;
      }
      // Also reached when the digits were not accepted above, so text that is no number is
      // reported here.
      double value = 0;
      if (!ParseNumber(row.Raw(cell), value)) {
        fail(SpreadsheetFailure::kCorrupt,
             "the stored number \"" + Excerpt(row.Raw(cell)) + "\" is not a number");
      }
      cell_text::AppendNumericCellText(value, kind, context.date1904, out);
      return;
    }
    case CellKind::kIsoDate: {
      const auto serial = cell_text::IsoDateToSerial(row.Raw(cell), context.date1904);
      if (!serial) {
        fail(SpreadsheetFailure::kCorrupt,
             "the stored date \"" + Excerpt(row.Raw(cell)) + "\" is not an ISO 8601 date");
      }
      // From here the date is handled like a stored number: the cell's format decides how the
      // serial is written.
      cell_text::AppendNumericCellText(*serial, context.styles->FormatKind(cell.xf),
                                       context.date1904, out);
      return;
    }
    case CellKind::kBoolean: {
      const std::string_view raw = TrimXmlWhitespace(row.Raw(cell));
      if (raw == "1" || raw == "true") {
        cell_text::AppendBooleanText(true, out);
      } else if (raw == "0" || raw == "false") {
        cell_text::AppendBooleanText(false, out);
      } else {
        fail(SpreadsheetFailure::kCorrupt,
             "the stored boolean \"" + Excerpt(raw) + "\" is neither 1 nor 0");
      }
      return;
    }
    case CellKind::kError: {
      // Thrown directly rather than through `fail`, because the exception carries the error value
      // separately as well as in its message.
      const std::string value = Excerpt(TrimXmlWhitespace(row.Raw(cell)));
      throw SpreadsheetError(
          SpreadsheetFailure::kCellValue,
          CellPrefix(context.file_name, context.sheet_name, row.number(), column) +
              "the cell holds the error value " + value + ", which has no text",
          FileFinding::kNone, value);
    }
    // FormulaCells also comes here on purpose, for a formula with no raw text or a shared formula
    // whose first cell it did not find.
    case CellKind::kNoCachedValue:
      fail(SpreadsheetFailure::kCellValue,
           "the cell holds a formula whose result was never stored in the file; "
           "open and save the workbook in a spreadsheet program to calculate it");
      return;
    case CellKind::kUnknownType:
      fail(SpreadsheetFailure::kCorrupt,
           "the cell has the unknown value type t=\"" + std::string(row.Raw(cell)) + "\"");
      return;
    case CellKind::kTooLong:
      fail(SpreadsheetFailure::kTooLarge, "the cell holds a string of more than " +
                                              std::to_string(kMaxItemLength) + " characters");
      return;
  }
}

formula::Value StoredValue(const SheetRow& row, const CellRecord& cell, std::int32_t column,
                           const CellValueContext& context) {
  switch (cell.kind) {
    case CellKind::kEmpty:
    // FormulaCells::Cell computes such a cell before it would get here, so a caller that skips
    // that step sees an empty value.
    case CellKind::kNoCachedValue:
      return {};
    case CellKind::kNumber: {
      double value = 0;
      if (ParseNumber(row.Raw(cell), value)) return formula::Value::Number(value);
      // Leaving the switch decodes the cell a second time below, this time to raise the failure
      // with its position.
      break;  // raised below
    }
    case CellKind::kIsoDate: {
      const auto serial = cell_text::IsoDateToSerial(row.Raw(cell), context.date1904);
      if (serial) return formula::Value::Number(*serial);
      break;
    }
    case CellKind::kBoolean: {
      const std::string_view raw = TrimXmlWhitespace(row.Raw(cell));
      if (raw == "1" || raw == "true") return formula::Value::Boolean(true);
      if (raw == "0" || raw == "false") return formula::Value::Boolean(false);
      break;
    }
    case CellKind::kError:
      // Returned as a value, not raised as in AppendCellValueText, so the formula being evaluated
      // receives the error as an operand.
      return formula::Value::Error(std::string(TrimXmlWhitespace(row.Raw(cell))));
    default:
      break;
  }
  // Texts, and the failures of garbled values.
  std::u16string text;
  // Inline and shared strings get their text here; unknown types and overlong strings raise.
  AppendCellValueText(row, cell, column, context, text);
  return formula::Value::Text(ToUtf8(text));
}

// Takes row and column as numbers because a computed result has no stored text to read; only the
// format index comes from the cell.
void AppendFormulaResultText(const formula::Value& result, std::uint32_t xf,
                             std::string_view formula_text, std::int32_t row, std::int32_t column,
                             const CellValueContext& context, std::u16string& out) {
  switch (result.kind) {
    case formula::Value::Kind::kEmpty:
      return;
    case formula::Value::Kind::kNumber:
      cell_text::AppendNumericCellText(result.number, context.styles->FormatKind(xf),
                                       context.date1904, out);
      return;
    case formula::Value::Kind::kText:
      out.append(ToUtf16(result.text));
      return;
    case formula::Value::Kind::kBoolean:
      // A boolean result travels in the number field, where anything but 0 means true.
      cell_text::AppendBooleanText(result.number != 0, out);
      return;
    case formula::Value::Kind::kError:
      // The error value is given twice, inside the message and as the last argument, matching what
      // a stored error cell raises. The formula is shortened by Excerpt in the message.
      throw SpreadsheetError(SpreadsheetFailure::kCellValue,
                             CellPrefix(context.file_name, context.sheet_name, row, column) +
                                 "the cell's formula =" + Excerpt(formula_text) +
                                 ", computed because the file stored no result, gives the error "
                                 "value " +
                                 result.text + ", which has no text",
                             FileFinding::kNone, result.text);
  }
}

}  // namespace tuvo::xlsx
