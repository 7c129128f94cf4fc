/*
 * Converts an ISO 8601 date, a time or both into a workbook serial: whole days plus a fraction of
 * a day. The readers work through one string_view, each taking its part off the front, so they
 * must run in the order of the text. ReadZone comes last and succeeds only when nothing is left
 * over. A mismatch at any step gives nullopt.
 */
#include "spreadsheet/cell_text/iso_date.h"

#include <cstdint>

namespace tuvo::cell_text {
namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years run from March here, which puts the leap day at the end: January 1970 counts as month 10
  // of 1969.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days before the month, with March as 0: April gives (153 + 2) / 5 = 31, May gives 308 / 5 =
  // 61.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, std::int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `digits` decimal digits.
bool ReadNumber(std::string_view& s, int digits, std::int64_t& value) {
  if (s.size() < static_cast<std::size_t>(digits)) return false;
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = s[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  s.remove_prefix(static_cast<std::size_t>(digits));
  return true;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// hh:mm[:ss[.fff]] as a fraction of a day.
bool ReadTime(std::string_view& s, double& fraction) {
  std::int64_t h = 0, m = 0, sec = 0;
  if (!ReadNumber(s, 2, h) || !Expect(s, ':') || !ReadNumber(s, 2, m)) return false;
  double seconds = 0;
  if (!s.empty() && s.front() == ':') {
    s.remove_prefix(1);
    if (!ReadNumber(s, 2, sec)) return false;
    seconds = static_cast<double>(sec);
    if (!s.empty() && (s.front() == '.' || s.front() == ',')) {
      s.remove_prefix(1);
      double scale = 0.1;
      bool any = false;
      while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        seconds += (s.front() - '0') * scale;
        scale /= 10;
        any = true;
        s.remove_prefix(1);
      }
      if (!any) return false;
    }
  }
  // Hour 24 passes only with zero minutes and seconds. It gives 1.0, so after a date it means
  // midnight of the next day. Second 60 passes too: 23:59:60 also gives 1.0.
  if (h > 24 || m > 59 || sec > 60 || (h == 24 && (m != 0 || seconds != 0))) return false;
  fraction = (static_cast<double>(h) * 3600 + static_cast<double>(m) * 60 + seconds) / 86400.0;
  return true;
}

// Z, +hh:mm, -hh:mm, +hhmm or +hh, ignored; nothing else may follow.
bool ReadZone(std::string_view s) {
  if (s.empty()) return true;
  if (s == "Z") return true;
  if (s.front() != '+' && s.front() != '-') return false;
  s.remove_prefix(1);
  std::int64_t h = 0, m = 0;
  if (!ReadNumber(s, 2, h)) return false;
  if (!s.empty() && s.front() == ':') s.remove_prefix(1);
  if (!s.empty() && !ReadNumber(s, 2, m)) return false;
  return s.empty() && h <= 23 && m <= 59;
}

}  // namespace

std::optional<double> IsoDateToSerial(std::string_view s, bool date1904) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  if (s.empty()) return std::nullopt;

  // A time alone.
  if (s.size() >= 3 && s[2] == ':') {
    double fraction = 0;
    if (!ReadTime(s, fraction) || !ReadZone(s)) return std::nullopt;
    // A time alone has no day part, so date1904 makes no difference: 18:00 gives 0.75.
    return fraction;
  }
  std::int64_t y = 0, m = 0, d = 0;
  if (!ReadNumber(s, 4, y) || !Expect(s, '-') || !ReadNumber(s, 2, m) || !Expect(s, '-') ||
      !ReadNumber(s, 2, d)) {
    return std::nullopt;
  }
  // The month is checked first because DaysInMonth uses it as an array index.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  double fraction = 0;
  if (!s.empty() && (s.front() == 'T' || s.front() == ' ')) {
    s.remove_prefix(1);
    if (!ReadTime(s, fraction)) return std::nullopt;
  }
  if (!ReadZone(s)) return std::nullopt;

  // Days since 1899-12-30, the day before Excel's serial 1 less its
  // fictitious 1900-02-29.
  const std::int64_t days = DaysFromCivil(y, m, d) - DaysFromCivil(1899, 12, 30);
  double serial;
  if (date1904) {
    // 1904-01-01 lies 1462 days after 1899-12-30 and becomes serial 0.
    serial = static_cast<double>(days - 1462);
  } else {
    // 1900-01-01 is day 2 and gives 1, 1900-02-28 is day 60 and gives 59, while 1900-03-01 is day
    // 61 and stays 61.
    serial = static_cast<double>(days < 61 ? days - 1 : days);
  }
  return serial + fraction;
}

}  // namespace tuvo::cell_text
