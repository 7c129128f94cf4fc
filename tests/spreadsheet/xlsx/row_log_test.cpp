// The rows kept while counting come back exactly as they went in, from
// memory and from the temporary file beyond it, as often as they are read.
#include "spreadsheet/xlsx/row_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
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

// Appends rows 1, 3, 7, 8, ... up to 6000 (Fill); returns them as described,
// and their numbers.
std::vector<std::string> AppendRows(RowLog& log, std::vector<std::int32_t>* numbers = nullptr) {
  std::vector<std::string> written;
  SheetRow row;
  for (std::int32_t n = 1; n <= 6000; n += 1 + n % 3) {
    Fill(row, n);
    log.Append(row);
    written.push_back(Describe(row));
    if (numbers != nullptr) numbers->push_back(n);
  }
  return written;
}

TEST(RowLog, GivesBackEveryRowFromMemoryAndFile) {
  for (const std::size_t memory : {std::size_t{0}, std::size_t{2000}, RowLog::kMemoryBytes}) {
    SCOPED_TRACE("memory " + std::to_string(memory));
    RowLog log(memory);
    const std::vector<std::string> written = AppendRows(log);
    log.Finish();
    SheetRow row;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::string> read;
      while (log.Next(row)) read.push_back(Describe(row));
      EXPECT_EQ(read, written);
      log.Rewind();
    }
  }
}

// Readers of their own, on threads of their own beside the log's Next, give
// the rows as they went in: each reads every third row and passes the rest
// by number alone, from memory and file alike, and meets the failure the
// rows were finished with after the last, every time.
TEST(RowLog, ReadersOnThreadsOfTheirOwnGiveTheRowsAndTheFailureAfterThem) {
  for (const bool failed : {false, true}) {
    for (const std::size_t memory : {std::size_t{0}, std::size_t{2000}, RowLog::kMemoryBytes}) {
      SCOPED_TRACE("memory " + std::to_string(memory) + (failed ? ", failed" : ""));
      RowLog log(memory);
      std::vector<std::int32_t> numbers;
      const std::vector<std::string> written = AppendRows(log, &numbers);
      SheetRow row;
      if (failed) {
        log.FinishWithFailure(std::make_exception_ptr(std::runtime_error("row too long")));
      } else {
        log.Finish();
      }
      struct Seen {
        std::vector<std::string> rows;
        std::vector<std::int32_t> passed;
        std::string failure;
      };
      std::vector<Seen> seen(3);
      const auto read = [&](std::size_t reader_index) {
        Seen& mine = seen[reader_index];
        RowLog::Reader reader(log);
        SheetRow got;
        try {
          for (std::size_t i = 0;; ++i) {
            std::int32_t number = 0;
            if (!reader.Peek(number)) break;
            if (i % 3 == reader_index) {
              ASSERT_TRUE(reader.Next(got));
              mine.rows.push_back(Describe(got));
            } else {
              mine.passed.push_back(number);
              reader.Pass();
            }
          }
        } catch (const std::runtime_error& e) {
          mine.failure = e.what();
        }
      };
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back(read, i);
      std::vector<std::string> by_next;
      std::string next_failure;
      try {
        while (log.Next(row)) by_next.push_back(Describe(row));
      } catch (const std::runtime_error& e) {
        next_failure = e.what();
      }
      for (std::thread& thread : threads) thread.join();
      EXPECT_EQ(by_next, written);
      EXPECT_EQ(next_failure, failed ? "row too long" : "");
      for (std::size_t r = 0; r < seen.size(); ++r) {
        std::vector<std::string> rows;
        std::vector<std::int32_t> passed;
        for (std::size_t i = 0; i < written.size(); ++i) {
          if (i % 3 == r) {
            rows.push_back(written[i]);
          } else {
            passed.push_back(numbers[i]);
          }
        }
        EXPECT_EQ(seen[r].rows, rows) << r;
        EXPECT_EQ(seen[r].passed, passed) << r;
        EXPECT_EQ(seen[r].failure, failed ? "row too long" : "") << r;
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::xlsx
