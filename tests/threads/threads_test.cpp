// The threads of the pipeline: the one ring they all hand over through
// (src/threads/ring.h), and a conversion run with every thread started
// however small the sheet (the thread policy turned down), which writes the
// same document and shows the same messages as a run without them, failures
// included.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_spreadsheet.h"
#include "support/test_sheets.h"
#include "threads/ring.h"
#include "threads/thread_policy.h"

namespace tuvo::testing {
namespace {

struct Numbers {
  std::vector<int> values;
};

// A filling ring hands the batches over in order, the failing batch's
// contents before its failure, and the failure at every take after them.
TEST(Ring, FillingRingHandsOverInOrderAndTheFailureAfterEveryBatchBeforeIt) {
  for (const int fail_after : {-1, 0, 5, 17}) {
    SCOPED_TRACE(fail_after);
    int next = 0;
    Ring<Numbers> ring(Ring<Numbers>::Role::kThreadFills, std::vector<Numbers>(2),
                       [&](Numbers& batch, const std::stop_token&) {
                         batch.values.clear();
                         for (int i = 0; i < 3; ++i) {
                           if (next == fail_after) throw std::runtime_error("broken");
                           if (next == 20) return false;
                           batch.values.push_back(next++);
                         }
                         return true;
                       });
    std::vector<int> got;
    std::string failure;
    try {
      while (Numbers* batch = ring.Take()) {
        got.insert(got.end(), batch->values.begin(), batch->values.end());
        ring.Give();
      }
    } catch (const std::runtime_error& e) {
      failure = e.what();
      EXPECT_THROW(ring.Take(), std::runtime_error);  // again, at every take
    }
    const int end = fail_after < 0 ? 20 : fail_after;
    std::vector<int> expected;
    for (int i = 0; i < end; ++i) expected.push_back(i);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(failure, fail_after < 0 ? "" : "broken");
    if (fail_after < 0) {
      EXPECT_EQ(ring.Take(), nullptr);
    }
  }
}

// A draining ring empties the batches in the order given, WaitIdle waits for
// all of them, and a failure reaches the next take or wait.
TEST(Ring, DrainingRingEmptiesInOrderAndRaisesItsFailureAtTheNextCall) {
  std::vector<std::string> written;
  Ring<std::string> ring(Ring<std::string>::Role::kThreadDrains, std::vector<std::string>(3),
                         [&](std::string& block, const std::stop_token&) {
                           if (block == "bad") throw std::runtime_error("disk full");
                           written.push_back(block);
                           block.clear();
                           return true;
                         });
  for (int i = 0; i < 10; ++i) {
    std::string* block = ring.Take();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->empty());
    *block = std::to_string(i);
    ring.Give();
  }
  ring.WaitIdle();
  EXPECT_EQ(written, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  *ring.Take() = "bad";
  ring.Give();
  EXPECT_THROW(ring.WaitIdle(), std::runtime_error);
  EXPECT_THROW(ring.Take(), std::runtime_error);
}

// Dropping a ring stops a long piece of work through its stop token.
TEST(Ring, DroppingTheRingStopsTheThread) {
  std::atomic<bool> started{false};
  {
    Ring<Numbers> ring(Ring<Numbers>::Role::kThreadFills, std::vector<Numbers>(1),
                       [&](Numbers&, const std::stop_token& stop) {
                         started = true;
                         while (!stop.stop_requested()) std::this_thread::yield();
                         return false;
                       });
    while (!started) std::this_thread::yield();
  }  // returns only once the thread has stopped
  SUCCEED();
}

// How the next rows' output bytes are made: one thread reading the sheet
// itself, or several threads reading through cursors of their own, each its
// share of the ranges of rows (cut into batches by bytes), however many
// cores there are.
enum class Cursors { kNone, kGiven, kFailing };
struct OutputThreads {
  const char* name;
  Cursors cursors;
  std::size_t workers;
  std::size_t range_rows;
  std::size_t batch_bytes;
};
constexpr OutputThreads kOutputThreads[] = {
    {"one thread on the sheet", Cursors::kNone, 1, 1, 40},
    {"three cursors, four rows to a range", Cursors::kGiven, 3, 4, 1u << 20},
    {"three cursors, ranges cut into batches of a row or two", Cursors::kGiven, 3, 4, 40},
    {"two cursors, a row to a range", Cursors::kGiven, 2, 1, 1},
    {"cursors that cannot all be made: one thread on the sheet", Cursors::kFailing, 3, 4, 40},
};

ThreadPolicy PolicyOf(const OutputThreads& threads) {
  ThreadPolicy policy = ScopedThreadPolicy::Smallest();
  policy.output_workers = threads.workers;
  policy.output_batch_rows = threads.range_rows;
  policy.output_batch_bytes = threads.batch_bytes;
  return policy;
}

// Every template, long enough for several batches, with a failing cell the
// run reads (in the first thread's rows, and in the third's), a failing cell
// it never reads, a failure of the sheet itself, a cell that raises what no
// spreadsheet failure is, a value too long for its column after GBK, and a
// row without a buyer's name: each converts to the same bytes, result and
// messages with every thread started, one or several making the output
// bytes, as without.
TEST(PipelineThreads, ConversionWithEveryThreadStartedGivesTheSameResult) {
  struct Case {
    const char* name;
    std::function<void(FakeSpreadsheet&, const SheetTemplate&)> apply;
  };
  const Case cases[] = {
      {"sound", [](FakeSpreadsheet&, const SheetTemplate&) {}},
      {"cell value failure read",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.FailAtCell(t.first_data_row + 30, 9);
       }},
      {"cell value failure read in the third thread's rows",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.FailAtCell(t.first_data_row + 9, t.columns());
         sheet.FailAtCell(t.first_data_row + 10, 2);
       }},
      {"cell value failures beyond the last column and further down",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.FailAtCell(t.first_data_row + 12, t.columns() + 1);
         sheet.FailAtCell(t.first_data_row + 50, 9);
       }},
      {"sheet failure",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.FailAtCell(t.first_data_row + 20, 1, SpreadsheetFailure::kCorrupt);
       }},
      {"sheet failure in the third thread's rows",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.FailAtCell(t.first_data_row + 10, t.columns(), SpreadsheetFailure::kCorrupt);
       }},
      {"not a spreadsheet failure",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.ThrowAtCell(t.first_data_row + 41, 3, [] { throw std::runtime_error("broken"); });
       }},
      {"value too long after GBK in the third thread's rows",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.SetCell(t.first_data_row + 8, t.buyer_column, std::u16string(200, u'税'));
       }},
      {"name missing",
       [](FakeSpreadsheet& sheet, const SheetTemplate& t) {
         sheet.SetCell(t.first_data_row + 40, t.buyer_column, u"");
       }},
  };
  for (const SheetTemplate* layout : {&VatSheet(), &FreightSheet(), &VehicleSheet()}) {
    for (const Case& c : cases) {
      const auto convert = [&](Cursors cursors) {
        FakeSpreadsheet sheet;
        PutTitleAndHeader(sheet, *layout);
        for (std::int32_t row = layout->first_data_row; row < layout->first_data_row + 60; ++row) {
          PutMarkedRow(sheet, row, layout->columns());
        }
        c.apply(sheet, *layout);
        if (cursors != Cursors::kNone) sheet.GiveCursors(cursors == Cursors::kFailing);
        return ConvertSheet(sheet);
      };
      const Outcome plain = convert(Cursors::kGiven);
      for (const OutputThreads& threads : kOutputThreads) {
        SCOPED_TRACE(std::string(layout->name) + ": " + c.name + "; " + threads.name);
        const ScopedThreadPolicy turned_down(PolicyOf(threads));
        const Outcome threaded = convert(threads.cursors);
        EXPECT_EQ(threaded.result, plain.result);
        EXPECT_EQ(threaded.file, plain.file);
        EXPECT_EQ(threaded.ui.events, plain.ui.events);
        EXPECT_EQ(threaded.ui.traces, plain.ui.traces);
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::testing
