// The rows kept while counting come back exactly as they went in, from
// memory and from the temporary file beyond it, as often as they are read.
#include "spreadsheet/xlsx/row_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuvo::xlsx {
namespace {

// A row as its reader sees it: number, and per filled column the record and
// the bytes or text it refers to.
std::string Describe(const SheetRow& row) {
  std::string text = "row " + std::to_string(row.number()) + ":";
  for (const std::int32_t column : row.filled()) {
    const CellRecord& cell = *row.Find(column);
    text += " " + std::to_string(column) + "/" + std::to_string(static_cast<int>(cell.kind)) + "/" +
            std::to_string(cell.xf) + "=";
    if (cell.kind == CellKind::kString) {
      for (const char16_t unit : row.Text(cell)) text += std::to_string(unit) + ",";
    } else {
      text += std::string(row.Raw(cell));
    }
  }
  return text;
}

// Row n: a few cells set out of column order, one overwritten, stored bytes
// and UTF-16 text of varying length: short and long rows alternate, some far
// longer than the memory, so that a short row would fit where a long one
// did not, and the file spans several of its blocks.
void Fill(SheetRow& row, std::int32_t n) {
  row.Reset(n);
  const std::size_t length =
      n % 5 == 0 ? 2500 + static_cast<std::size_t>(n % 7) * 300 : static_cast<std::size_t>(n % 7);
  const std::string raw = std::string(length, 'x') + std::to_string(n);
  row.raw() = raw;
  row.Set(3, CellRecord{CellKind::kNumber, static_cast<std::uint32_t>(n % 5), 0,
                        static_cast<std::uint32_t>(raw.size())});
  row.text() = u"增值税" + std::u16string(static_cast<std::size_t>(n % 3), u'\xD800');
  row.Set(1, CellRecord{CellKind::kString, 0, 0, static_cast<std::uint32_t>(row.text().size())});
  row.Set(3, CellRecord{CellKind::kSharedString, 300, 0, 1});
  if (n % 4 == 0) row.Set(16384, CellRecord{CellKind::kError, 0, 0, 1});
}

TEST(RowLog, GivesBackEveryRowFromMemoryAndFile) {
  for (const std::size_t memory : {std::size_t{0}, std::size_t{2000}, RowLog::kMemoryBytes}) {
    SCOPED_TRACE("memory " + std::to_string(memory));
    RowLog log(memory);
    std::vector<std::string> written;
    SheetRow row;
    for (std::int32_t n = 1; n <= 6000; n += 1 + n % 3) {
      Fill(row, n);
      log.Append(row);
      written.push_back(Describe(row));
    }
    log.Finish();
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::string> read;
      while (log.Next(row)) read.push_back(Describe(row));
      EXPECT_EQ(read, written);
      log.Rewind();
    }
  }
}

}  // namespace
}  // namespace tuvo::xlsx
