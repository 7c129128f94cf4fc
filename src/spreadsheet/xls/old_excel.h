// Workbooks older than Excel 5.0: Excel 2.x to 4.0 wrote a worksheet as a bare
// stream of BIFF2 to BIFF4 records, not inside a compound file, so such a file
// is told by the BOF record at its very start.
#pragma once

#include <cstdint>
#include <span>

namespace tuvo::xls {

// "Excel 2.x", "Excel 3.0" or "Excel 4.0" when `head` starts with the BOF
// record of such a worksheet (09 00, 09 02 or 09 04, of 4 to 16 bytes);
// nullptr otherwise.
inline const char* OldExcelVersion(std::span<const std::uint8_t> head) {
  if (head.size() < 4 || head[0] != 0x09 || head[3] != 0 || head[2] < 4 || head[2] > 16)
    return nullptr;
  switch (head[1]) {
    case 0x00:
      return "Excel 2.x";
    case 0x02:
      return "Excel 3.0";
    case 0x04:
      return "Excel 4.0";
    default:
      return nullptr;
  }
}

}  // namespace tuvo::xls
