// How a cell's value becomes text: the value the automation interface hands
// over for a cell (a number, a date, a currency amount, a boolean) converted to
// a string in the Chinese (PRC) locale. Shared by every workbook reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/cell_name.h"

namespace tuvo::cell_text {

// What a number format makes of a numeric cell's value.
enum class NumberFormatKind {
  kNumber,    // a plain double: "0.1", "1E+16"
  kDate,      // a date or date and time: "2015/1/1", "2015/1/1 12:00:00"
  kCurrency,  // a currency amount rounded to four decimals: "1.1235"
};

// Classifies a number format by its built-in id (numFmtId in .xlsx, the
// FORMAT index in .xls) and its format code (UTF-8; empty when the workbook
// carries none for a built-in id). It reads the code in one pass.
NumberFormatKind ClassifyNumberFormat(int format_id, std::string_view format_code);

// The most characters a number format code holds (Excel's own limit).
inline constexpr std::size_t kMaxNumberFormatCharacters = 255;

// Appends the text of a plain number (fifteen significant digits).
void AppendNumberText(double value, std::u16string& out);

// The same for a number stored as a plain decimal ("-61.855": a sign, digits,
// perhaps a point between digits; at most fifteen digits in all), straight
// from its digits: the double nearest to such a decimal rounds back to it at
// fifteen digits, so the text is that of AppendNumberText. Returns false,
// appending nothing, for any other text.
bool AppendDecimalNumberText(std::string_view text, std::u16string& out);

// Appends the text of a date-formatted number given as the workbook's serial
// (`date1904` for the 1904 date system). Returns false, appending nothing,
// when the value lies outside the date range; such a value is a plain number.
bool AppendDateText(double serial, bool date1904, std::u16string& out);

// Appends the text of a currency-formatted number. Returns false, appending
// nothing, when the value lies outside the currency range.
bool AppendCurrencyText(double value, std::u16string& out);

// Appends the text of a currency amount counted in ten-thousandths (the
// automation interface's 64-bit currency type): "922337203685477.5807".
void AppendCurrencyAmountText(std::int64_t ten_thousandths, std::u16string& out);

// The text of a numeric cell under its format kind, with the fallbacks above.
void AppendNumericCellText(double value, NumberFormatKind kind, bool date1904, std::u16string& out);

// The text of a boolean cell: "-1" for TRUE, "0" for FALSE.
void AppendBooleanText(bool value, std::u16string& out);

// "A1" style name of a cell, row and column from 1 ("C7", "AA10", "XFD1048576").
using ::tuvo::CellName;

}  // namespace tuvo::cell_text
