// The text of a numeric or boolean cell: the value the automation interface
// hands over for it (a double, a date or a currency amount, chosen by the
// cell's number format; a boolean as -1 or 0) converted to a string.
#include <string>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {

void AppendNumericCellText(double value, NumberFormatKind kind, bool date1904,
                           std::u16string& out) {
  switch (kind) {
    case NumberFormatKind::kDate:
      if (AppendDateText(value, date1904, out)) return;
      break;  // outside the date range: handed over as the plain serial
    case NumberFormatKind::kCurrency:
      if (AppendCurrencyText(value, out)) return;
      break;  // outside the currency range: handed over as a plain number
    case NumberFormatKind::kNumber:
      break;
  }
  AppendNumberText(value, out);
}

// A boolean converts as the 16-bit integer it is held in: TRUE is -1.
void AppendBooleanText(bool value, std::u16string& out) {
  if (value) out.push_back(u'-');
  out.push_back(value ? u'1' : u'0');
}

}  // namespace tuvo::cell_text
