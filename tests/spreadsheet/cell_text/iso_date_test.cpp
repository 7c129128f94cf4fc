// ISO 8601 dates, which some writers store in place of a serial number (cells
// of type t="d" in .xlsx, date values in .ods and XML Spreadsheet 2003).
#include "spreadsheet/cell_text/iso_date.h"

#include <gtest/gtest.h>

namespace tuvo::cell_text {
namespace {

TEST(IsoDate, BecomesTheSerialOfTheDateSystem) {
  struct Case {
    const char* text;
    bool date1904;
    double serial;  // negative: not a date
  };
  const Case cases[] = {
      {"2015-01-01", false, 42005},
      {"2015-01-01T12:00:00", false, 42005.5},
      {"2015-01-01T18:00:00.000Z", false, 42005.75},
      {"2015-01-01T06:00:00+08:00", false, 42005.25},
      {"1900-01-01", false, 1},
      {"1900-02-28", false, 59},
      {"1900-03-01", false, 61},
      {"1904-01-01", true, 0},
      {"2015-01-01", true, 42005 - 1462},
      {"12:00:00", false, 0.5},
      {"2015-02-29", false, -1},
      {"2015-1-1", false, -1},
      {"yesterday", false, -1},
      {"2015-01-01T25:00:00", false, -1},
  };
  for (const Case& c : cases) {
    const auto serial = IsoDateToSerial(c.text, c.date1904);
    if (c.serial < 0) {
      EXPECT_FALSE(serial) << c.text;
    } else {
      ASSERT_TRUE(serial) << c.text;
      EXPECT_DOUBLE_EQ(*serial, c.serial) << c.text;
    }
  }
}

}  // namespace
}  // namespace tuvo::cell_text
