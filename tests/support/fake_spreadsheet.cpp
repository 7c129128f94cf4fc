/*
 * Plays the spreadsheet port from memory: the factory makes an application, which opens a
 * workbook, which gives a sheet, and all of them refer back to one FakeSpreadsheet that holds the
 * cells, the planned failures and the log. A step is logged before its planned failure is raised,
 * so a failed call shows in the log too. Destructors log the releases, which lets a test check
 * their order. Cursors take a separate const path that changes nothing in the fake. The fake must
 * outlive every object made from it.
 */
#include "support/fake_spreadsheet.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tuvo::testing {
namespace {

class FakeWorksheet : public Worksheet {
 public:
  explicit FakeWorksheet(FakeSpreadsheet& fake) : fake_(fake) {}
  ~FakeWorksheet() override { fake_.Record("release sheet"); }
  std::int32_t UsedRangeRowCount() override {
    fake_.Record("row count");
    fake_.MaybeFail(FakeStep::kRowCount, "row count");
    return fake_.used_rows();
  }
  void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
    fake_.Read(row, column, text);
  }
  std::unique_ptr<SheetCursor> NewCursor() override {
    // Null tells the caller that this sheet has no cursors.
    if (!fake_.gives_cursors()) return nullptr;
    fake_.MakingCursor();
    return std::make_unique<FakeCursor>(fake_);
  }

 private:
  class FakeCursor final : public SheetCursor {
   public:
    // The const reference lets a cursor reach no member that logs or counts, so reads on several
    // threads don't write to shared state.
    explicit FakeCursor(const FakeSpreadsheet& fake) : fake_(fake) {}
    void ReadCellText(std::int32_t row, std::int32_t column, std::u16string& text) override {
      fake_.CursorRead(row, column, text);
    }

   private:
    const FakeSpreadsheet& fake_;
  };

  FakeSpreadsheet& fake_;
};

class FakeWorkbook : public Workbook {
 public:
  explicit FakeWorkbook(FakeSpreadsheet& fake) : fake_(fake) {}
  ~FakeWorkbook() override { fake_.Record("release workbook"); }
  std::unique_ptr<Worksheet> ActiveSheet() override {
    fake_.Record("active sheet");
    fake_.MaybeFail(FakeStep::kActiveSheet, "active sheet");
    return std::make_unique<FakeWorksheet>(fake_);
  }
  void Close() override {
    fake_.Record("close");
    fake_.MaybeFail(FakeStep::kClose, "close");
  }

 private:
  FakeSpreadsheet& fake_;
};

class FakeApplication : public SpreadsheetApplication {
 public:
  explicit FakeApplication(FakeSpreadsheet& fake) : fake_(fake) { fake_.ApplicationMade(); }
  ~FakeApplication() override {
    // Logged before the count goes down; the other way round, a nested application's release would
    // lose its "nested " prefix.
    fake_.Record("release application");
    fake_.ApplicationReleased();
  }
  std::unique_ptr<Workbook> Open(const std::string& path) override {
    fake_.Record("open " + path);
    fake_.MaybeFail(FakeStep::kOpen, "open");
    return std::make_unique<FakeWorkbook>(fake_);
  }
  void Quit() override {
    fake_.Record("quit");
    fake_.MaybeFail(FakeStep::kQuit, "quit");
  }

 private:
  FakeSpreadsheet& fake_;
};

}  // namespace

void FakeSpreadsheet::SetCell(std::int32_t row, std::int32_t column, std::u16string text) {
  cells_[{row, column}] = std::move(text);
}

void FakeSpreadsheet::SetRow(std::int32_t row, const std::vector<std::u16string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Columns count from 1. Cells beyond the end of texts keep what they had.
    SetCell(row, static_cast<std::int32_t>(i + 1), texts[i]);
  }
}

std::int32_t FakeSpreadsheet::used_rows() const {
  // A negative count means none was set, so a set count of 0 is returned as it is. An empty grid
  // also gives 0, and a cell set to empty text still counts.
  if (used_rows_ >= 0) return used_rows_;
  std::int32_t last = 0;
  for (const auto& [position, text] : cells_) last = std::max(last, position.first);
  return last;
}

void FakeSpreadsheet::FailAt(FakeStep step, SpreadsheetFailure code) {
  step_failures_[step] = code;
}

void FakeSpreadsheet::FailAtCell(std::int32_t row, std::int32_t column, SpreadsheetFailure code) {
  cell_failures_[{row, column}] = code;
}

void FakeSpreadsheet::ThrowAtCell(std::int32_t row, std::int32_t column,
                                  std::function<void()> thrower) {
  cell_throwers_[{row, column}] = std::move(thrower);
}

bool FakeSpreadsheet::WasRead(std::int32_t row, std::int32_t column) const {
  return std::find(cell_reads_.begin(), cell_reads_.end(), std::pair{row, column}) !=
         cell_reads_.end();
}

std::string FakeSpreadsheet::DescriptionOf(const std::string& what) {
  return "fake spreadsheet: " + what + " failed";
}

SpreadsheetFactory FakeSpreadsheet::Factory() {
  return [this]() -> std::unique_ptr<SpreadsheetApplication> {
    // The new application is not counted yet, so one already open makes this a nested create;
    // Record, called once it is counted, compares with 1 instead.
    calls_.push_back(applications_ > 0 ? "nested create" : "create");
    MaybeFail(FakeStep::kCreate, "create");
    return std::make_unique<FakeApplication>(*this);
  };
}

void FakeSpreadsheet::MaybeFail(FakeStep step, const std::string& what) {
  // The entry stays in the map, so the step fails on each call.
  if (const auto found = step_failures_.find(step); found != step_failures_.end()) {
    throw SpreadsheetError(found->second, DescriptionOf(what));
  }
}

void FakeSpreadsheet::Record(std::string call) {
  // Goes by the count alone: while two applications are open, calls on the outer one get the
  // prefix as well.
  calls_.push_back(applications_ > 1 ? "nested " + call : std::move(call));
}

void FakeSpreadsheet::MakingCursor() {
  // Counts the cursors made so far, so the first succeeds even when failures are on. Nothing is
  // locked here, so cursors must not be made on two threads at once.
  if (cursors_fail_ && cursors_made_ > 0) {
    throw SpreadsheetError(SpreadsheetFailure::kTooLarge, "fake spreadsheet: no more cursors");
  }
  ++cursors_made_;
}

void FakeSpreadsheet::CursorRead(std::int32_t row, std::int32_t column,
                                 std::u16string& text) const {
  const std::pair<std::int32_t, std::int32_t> at{row, column};
  if (const auto found = cell_failures_.find(at); found != cell_failures_.end()) {
    const std::string what = "cell " + std::to_string(row) + "," + std::to_string(column);
    // A value failure reads exactly as the sheet's own. Any other code is replaced: FailAtCell(3,
    // 2, kTooLarge) gives kCallFailed with "fake cursor: cell 3,2 failed".
    if (found->second == SpreadsheetFailure::kCellValue) {
      throw SpreadsheetError(found->second, DescriptionOf(what));
    }
    throw SpreadsheetError(SpreadsheetFailure::kCallFailed, "fake cursor: " + what + " failed");
  }
  // The thrower itself is not run on the cursor's thread; another exception takes its place.
  if (cell_throwers_.count(at) != 0) throw std::runtime_error("fake cursor: a thrower's cell");
  const auto cell = cells_.find(at);
  if (cell == cells_.end()) {
    text.clear();
  } else {
    text = cell->second;
  }
}

void FakeSpreadsheet::Read(std::int32_t row, std::int32_t column, std::u16string& text) {
  // Noted before anything can throw, so WasRead is true for a cell whose read failed.
  if (applications_ <= 1) cell_reads_.emplace_back(row, column);
  if (const auto found = cell_throwers_.find({row, column}); found != cell_throwers_.end()) {
    // A thrower that returns normally lets the read go on to the planned failure or the text.
    found->second();
  }
  if (const auto found = cell_failures_.find({row, column}); found != cell_failures_.end()) {
    throw SpreadsheetError(
        found->second, DescriptionOf("cell " + std::to_string(row) + "," + std::to_string(column)));
  }
  const auto cell = cells_.find({row, column});
  if (cell == cells_.end()) {
    // The caller may reuse its string, so an unset cell must wipe the text of the cell before.
    text.clear();
  } else {
    text = cell->second;
  }
}

}  // namespace tuvo::testing
