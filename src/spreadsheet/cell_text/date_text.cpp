// The text of a date-formatted number, as the automation interface hands it
// over (an OLE DATE) and converts it with the Chinese (PRC) short-date and
// long-time pictures, "yyyy/M/d" and "H:mm:ss".
//
//   * The 1900 date system hands the serial over unchanged, so the OLE day 0
//     is 1899/12/30: serials 1-59 come out a day earlier than the sheet shows
//     (1 -> "1899/12/31") and the sheet's 1900/2/29 (60) as "1900/2/28". The
//     1904 date system is converted to a true date: DATE = serial + 1462.
//   * A DATE from -657434 (100/1/1) to 2958465.99999 (9999/12/31 23:59:59)
//     has a text; any other value is handed over as a plain number.
//   * Whole-day portion 0: the time alone ("18:00:00", "0:00:00"). A fraction below
//     1e-12: the date alone; midnight is not printed. Otherwise both, with a
//     space between.
//   * Negative DATEs count days back from 1899/12/30 by their integer part,
//     and the time is the fraction's magnitude: -5.25 -> "1899/12/25 6:00:00".
//   * The time is rounded to whole seconds; rounding up to midnight moves to
//     the next day.
#include <cmath>
#include <cstdint>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/decimal_digits.h"

namespace tuvo::cell_text {
namespace {

constexpr double kFirstDate = -657434.0;       // 100/1/1
constexpr double kLastDate = 2958465.99999;    // 9999/12/31 23:59:59
constexpr double kDate1904Offset = 1462.0;     // 1904/1/1 as an OLE DATE
constexpr std::int64_t kUnixEpochDay = 25569;  // 1970/1/1 as an OLE DATE
constexpr std::int64_t kSecondsPerDay = 86400;

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

// Proleptic Gregorian date of a day counted from 1970/1/1.
CivilDate CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

char* WriteTwoDigits(char* p, std::int64_t value) {
  *p++ = static_cast<char>('0' + value / 10);
  *p++ = static_cast<char>('0' + value % 10);
  return p;
}

}  // namespace

bool AppendDateText(double serial, bool date1904, std::u16string& out) {
  const double date = date1904 ? serial + kDate1904Offset : serial;
  if (!(date >= kFirstDate && date <= kLastDate)) return false;  // NaN too

  const double whole = std::trunc(date);
  const double fraction = std::fabs(date - whole);
  const bool time_only = whole == 0;
  const bool date_only = !time_only && fraction < 1e-12;

  auto day = static_cast<std::int64_t>(whole);
  auto seconds = static_cast<std::int64_t>(std::floor(fraction * kSecondsPerDay + 0.5));
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    ++day;
  }

  char text[64];
  char* p = text;
  if (!time_only) {
    const CivilDate civil = CivilFromDays(day - kUnixEpochDay);
    p = WriteDecimal(p, static_cast<std::uint64_t>(civil.year));  // yyyy
    *p++ = '/';
    p = WriteDecimal(p, static_cast<std::uint64_t>(civil.month));  // M
    *p++ = '/';
    p = WriteDecimal(p, static_cast<std::uint64_t>(civil.day));  // d
  }
  if (!date_only) {
    if (!time_only) *p++ = ' ';
    p = WriteDecimal(p, static_cast<std::uint64_t>(seconds / 3600));  // H
    *p++ = ':';
    p = WriteTwoDigits(p, seconds / 60 % 60);  // mm
    *p++ = ':';
    p = WriteTwoDigits(p, seconds % 60);  // ss
  }
  AppendAscii(text, p, out);
  return true;
}

}  // namespace tuvo::cell_text
