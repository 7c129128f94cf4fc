/*
 * Reads each data row into arrays once, then answers the writer's requests from that copy and
 * passes what it finds to the report. Start must come first, since it sets the sheet, layout and
 * advice that the rows use, and StartRow precedes the requests for its row. AdviseOnValue examines
 * the text that the preceding ReadValue left in text_.
 */
#include "engine/findings_sink.h"

#include <vector>

#include "engine/escaped_gbk.h"
#include "engine/utf8.h"

namespace tuvo {

FindingsSink::FindingsSink(FindingsReport& report, CellPlace& reading)
    : report_(report), reading_(reading) {}

void FindingsSink::Start(Worksheet& sheet, const TemplateLayout& layout, std::int32_t) {
  sheet_ = &sheet;
  layout_ = &layout;
  advice_ = std::make_unique<InvoiceAdvice>(layout.kind);
}

void FindingsSink::StartRow(std::int32_t row) {
  row_read_ = row;
  row_empty_ = true;
  for (int column = 1; column <= layout_->columns; ++column) {
    const auto at = static_cast<std::size_t>(column);
    std::u16string& text = row_texts_[at];
    row_states_[at] = CellState::kRead;
    row_numbers_[at] = false;
    reading_ = {row, column};
    try {
      sheet_->ReadCellText(row, column, text);
      row_numbers_[at] = !text.empty() && sheet_->HoldsNumber(row, column);
    } catch (const SpreadsheetError& error) {
      // A bad cell value becomes a finding; other failures go on to the caller.
      if (error.code() != SpreadsheetFailure::kCellValue) throw;
      row_states_[at] = CellState::kError;
      row_errors_[at] = error.found();
      // The text must not be empty, or the cell would count towards an empty row.
      text = ToUtf16(error.found().empty() ? std::string("#?") : error.found());
    }
    row_empty_ = row_empty_ && text.empty();
  }
  if (row_empty_) {
    // With rows 7 to 9 empty, 7 stays in empty_from_ and empty_to_ moves on to 9; the next row
    // with content, or Finish, reports 7 to 9.
    if (empty_from_ == 0) empty_from_ = row;
    empty_to_ = row;
    return;
  }
  EndEmptyRows();
  std::vector<Advice> advice;
  advice_->ExamineRow(row, row_texts_,
                      !row_texts_[static_cast<std::size_t>(layout_->name_column)].empty(), advice);
  for (Advice& piece : advice) report_.Advise(row, std::move(piece));
}

const std::u16string& FindingsSink::CheckedText(std::int32_t row, int column) {
  reading_ = {row, column};
  if (!InRowRead(row, column)) {
    sheet_->ReadCellText(row, column, text_);
    return text_;
  }
  const auto at = static_cast<std::size_t>(column);
  if (row_states_[at] == CellState::kError) {
    row_states_[at] = CellState::kErrorShown;
    report_.CellHoldsError(row, column, row_errors_[at]);
  }
  return row_texts_[at];
}

bool FindingsSink::ReadValue(std::int32_t row, int column, std::string& bytes) {
  const std::u16string& text = CheckedText(row, column);
  const bool holds_error =
      InRowRead(row, column) && row_states_[static_cast<std::size_t>(column)] != CellState::kRead;
  // AdviseOnValue reads text_, so a text served from the row is copied there; one read from the
  // sheet is already in it.
  if (&text != &text_) text_ = text;
  bytes.clear();
  if (!holds_error) AppendEscapedGbk(text_, bytes);
  return !holds_error;
}

void FindingsSink::AdviseOnValue(std::int32_t row, int column) {
  std::vector<Advice> advice;
  const bool number = InRowRead(row, column) ? row_numbers_[static_cast<std::size_t>(column)]
                                             : !text_.empty() && sheet_->HoldsNumber(row, column);
  advice_->Examine(row, column, text_, number, advice);
  for (Advice& piece : advice) report_.Advise(row, std::move(piece));
}

void FindingsSink::EndEmptyRows() {
  if (empty_from_ == 0) return;
  const std::int32_t from = empty_from_;
  empty_from_ = 0;
  report_.EmptyRows(from, empty_to_);
}

}  // namespace tuvo
