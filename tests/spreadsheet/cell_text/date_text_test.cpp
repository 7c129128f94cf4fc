/*
 * Checks how AppendDateText turns a serial day number into a date, a time or both, and which
 * serials it refuses. The whole part picks the day and the fraction the time, rounded to seconds,
 * and a 1904 serial is first moved by 1462 days. Tables cover both date systems, negative serials,
 * rounding carries and the ends of the range. A last loop compares whole days with std::chrono.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "spreadsheet/cell_text/cell_text.h"

namespace tuvo::cell_text {
namespace {

std::string DateText(double serial, bool date1904 = false) {
  std::u16string text;
  // Stands for a refused serial, where the caller has to write the value as a number.
  if (!AppendDateText(serial, date1904, text)) return "<number>";
  return std::string(text.begin(), text.end());  // ASCII only
}

struct Case {
  double serial;
  bool date1904;
  const char* text;
};

// Serials of the 1900 date system as the sheet holds them.
TEST(DateText, ChinesePicturesAndTheLeapYearQuirk) {
  // Serial 40543 of the 1904 system is day 40543 + 1462 = 42005, 2015/1/1. Day 0 of the 1900
  // system shows only a time, but serial 0 of the 1904 system is day 1462 and shows a date.
  const Case cases[] = {
      {42005, false, "2015/1/1"},
      {42005.5, false, "2015/1/1 12:00:00"},
      {42005 + 1.0 / 86400, false, "2015/1/1 0:00:01"},
      {0.75, false, "18:00:00"},
      {0, false, "0:00:00"},
      {1, false, "1899/12/31"},  // the sheet shows 1900/1/1
      {59, false, "1900/2/27"},
      {60, false, "1900/2/28"},  // the sheet's 1900/2/29
      {61, false, "1900/3/1"},
      {2958465, false, "9999/12/31"},
      {0, true, "1904/1/1"},
      {42005 - 1462, true, "2015/1/1"},
      {40543.75, true, "2015/1/1 18:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.serial, c.date1904), c.text) << c.text;
}

// Conversions measured on Windows, printed with the Chinese pictures.
TEST(DateText, MeasuredConversions) {
  // In a negative serial the fraction still counts forward from midnight: -5.25 is day -5,
  // 1899/12/25, plus a quarter day, 6:00:00, and not a quarter day before it.
  const Case cases[] = {
      {3.34, false, "1900/1/2 8:09:36"},
      {365.0, false, "1900/12/30"},
      {365.25, false, "1900/12/30 6:00:00"},
      {1461.5, false, "1903/12/31 12:00:00"},
      {-49192.24, false, "1765/4/24 5:45:36"},
      {-657434, false, "100/1/1"},
      {25570, false, "1970/1/2"},
      {-5.25, false, "1899/12/25 6:00:00"},
      {-5.9999884259259, false, "1899/12/25 23:59:59"},
      {29221.7508765432, false, "1980/1/1 18:01:16"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.serial, c.date1904), c.text) << c.text;
}

TEST(DateText, TimeIsRoundedToWholeSeconds) {
  // Rounding can carry into the next day: 42005.99999999 gives midnight of day 42006, and
  // -5.99999999 moves from day -5 to day -4. The last day still holds 2958465.99999, because
  // 86399.136 seconds round down to 23:59:59.
  const Case cases[] = {
      {42005 + 0.4 / 86400, false, "2015/1/1 0:00:00"},  // a time, though it rounds to 0
      {42005 + 0.6 / 86400, false, "2015/1/1 0:00:01"},
      {42005 + 59.7 / 86400, false, "2015/1/1 0:01:00"},
      {42005.99999999, false, "2015/1/2 0:00:00"},
      {-5.99999999, false, "1899/12/26 0:00:00"},
      {0.99999999, false, "0:00:00"},
      {42005 + 1e-13, false, "2015/1/1"},  // a fraction below 1e-12 is no time
      {2958465.99999, false, "9999/12/31 23:59:59"},
      {-0.5, false, "12:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.serial, c.date1904), c.text) << c.text;
}

TEST(DateText, OutsideTheDateRangeIsNoDate) {
  // The range is checked after rounding: 2958465.999995 is 0.432 seconds short of midnight, so it
  // would carry into day 2958466, which has no date.
  const Case cases[] = {
      {-657434.5, false, "<number>"},
      {-657435, false, "<number>"},
      {2958465.999995, false, "<number>"},
      {2958466, false, "<number>"},
      {2958465, true, "<number>"},  // DATE 2959927
      {-659000, true, "<number>"},  // DATE -657538
      {1e300, false, "<number>"},
      {std::numeric_limits<double>::quiet_NaN(), false, "<number>"},
      {std::numeric_limits<double>::infinity(), false, "<number>"},
      {-std::numeric_limits<double>::infinity(), false, "<number>"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateText(c.serial, c.date1904), c.text) << c.serial;
  // A refused serial must leave the text as it was, or a number appended afterwards would follow
  // stray characters.
  std::u16string text = u"kept";
  EXPECT_FALSE(AppendDateText(2958466, false, text));
  EXPECT_EQ(text, u"kept");
}

// Every day of the range agrees with the standard library's proleptic
// Gregorian calendar (sampled).
TEST(DateText, DaysAgreeWithTheCalendar) {
  // Steps by one day while the day is between 1 and 69999, which reaches into 2091, and by 97
  // elsewhere, as the range spans about 3.6 million days.
  for (std::int64_t day = -657434; day <= 2958465; day += (day > 0 && day < 70000) ? 1 : 97) {
    // sys_days counts from 1970-01-01, which is serial 25569.
    const std::chrono::year_month_day civil{std::chrono::sys_days{std::chrono::days{day - 25569}}};
    char expected[32];
    if (day == 0) {
      std::snprintf(expected, sizeof expected, "0:00:00");
    } else {
      // No field is padded, so the first day of the range reads "100/1/1".
      std::snprintf(expected, sizeof expected, "%lld/%d/%d",
                    static_cast<long long>(static_cast<int>(civil.year())),
                    static_cast<int>(static_cast<unsigned>(civil.month())),
                    static_cast<int>(static_cast<unsigned>(civil.day())));
    }
    ASSERT_EQ(DateText(static_cast<double>(day)), expected) << day;
  }
}

}  // namespace
}  // namespace tuvo::cell_text
