// An in-memory spreadsheet behind the spreadsheet port: one active sheet, a
// grid of UTF-16 cell texts and a settable used-range row count. It records
// every call and can be told to fail at any step or cell.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::testing {

// The steps at which the fake can raise SpreadsheetError.
enum class FakeStep { kCreate, kOpen, kActiveSheet, kRowCount, kClose, kQuit };

class FakeSpreadsheet {
 public:
  FakeSpreadsheet() = default;
  FakeSpreadsheet(const FakeSpreadsheet&) = delete;
  FakeSpreadsheet& operator=(const FakeSpreadsheet&) = delete;

  // --- The sheet ---
  void SetCell(std::int32_t row, std::int32_t column, std::u16string text);
  // Cells (row, 1), (row, 2), ... take `texts` in order.
  void SetRow(std::int32_t row, const std::vector<std::u16string>& texts);
  // The used range's row count. Until set, the highest row holding a cell.
  void SetUsedRows(std::int32_t rows) { used_rows_ = rows; }
  std::int32_t used_rows() const;

  // --- Failures ---
  // `step` raises SpreadsheetError with `code` (every time it is called).
  void FailAt(FakeStep step, SpreadsheetFailure code = SpreadsheetFailure::kCallFailed);
  // Reading cell (row, column) raises SpreadsheetError with `code`.
  void FailAtCell(std::int32_t row, std::int32_t column,
                  SpreadsheetFailure code = SpreadsheetFailure::kCellValue);
  // Reading cell (row, column) calls `thrower` (to raise other exception types).
  void ThrowAtCell(std::int32_t row, std::int32_t column, std::function<void()> thrower);

  // --- Cursors ---
  // The sheet gives cursors (SheetCursor) for other threads: they read the
  // same texts and raise a cell's value failure as the sheet does, while
  // every other failure, and a cell that calls a thrower, raises a failure
  // of the cursor's own (which the sheet never gives). Their reads are not
  // recorded. `failing`: every cursor after the first fails to be made.
  void GiveCursors(bool failing = false) {
    cursors_ = true;
    cursors_fail_ = failing;
  }
  bool gives_cursors() const { return cursors_; }
  // Called as a cursor is made: raises when the cursors fail to be made.
  void MakingCursor();
  // What a cursor reads of cell (row, column).
  void CursorRead(std::int32_t row, std::int32_t column, std::u16string& text) const;

  // --- What happened ---
  // In order: "create", "open <path>", "active sheet", "row count", "close",
  // "quit", "release sheet", "release workbook", "release application".
  // The calls of an application made while another is open (the check a
  // stopping conversion makes of the workbook) start with "nested ".
  // Cell reads are not listed here but in cell_reads(), which leaves out
  // those of such a nested application.
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<std::pair<std::int32_t, std::int32_t>>& cell_reads() const {
    return cell_reads_;
  }
  bool WasRead(std::int32_t row, std::int32_t column) const;
  // The description every raised SpreadsheetError carries for `what`.
  static std::string DescriptionOf(const std::string& what);

  // A factory creating applications backed by this fake (which must outlive it).
  SpreadsheetFactory Factory();

  // Used by the fake's port objects.
  void Record(std::string call);
  void ApplicationMade() { ++applications_; }
  void ApplicationReleased() { --applications_; }
  void MaybeFail(FakeStep step, const std::string& what);
  void Read(std::int32_t row, std::int32_t column, std::u16string& text);

 private:
  std::map<std::pair<std::int32_t, std::int32_t>, std::u16string> cells_;
  std::int32_t used_rows_ = -1;
  std::map<FakeStep, SpreadsheetFailure> step_failures_;
  std::map<std::pair<std::int32_t, std::int32_t>, SpreadsheetFailure> cell_failures_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::function<void()>> cell_throwers_;
  std::vector<std::string> calls_;
  std::vector<std::pair<std::int32_t, std::int32_t>> cell_reads_;
  int applications_ = 0;  // open now
  bool cursors_ = false;
  bool cursors_fail_ = false;
  int cursors_made_ = 0;
};

}  // namespace tuvo::testing
