/*
 * Turns the findings of one workbook check into a table of four columns, for a view, for copying
 * and for a saved workbook alike. All three read their cells through Text, which splits the
 * finding's detail on each call, so nothing derived is kept that a new check would leave stale.
 * Row numbers are indexes into the findings of the latest check: after Recheck an old number may
 * mean another finding or lie past the end.
 */
#include "dialog/problem_list.h"

#include <string_view>
#include <utility>

#include "dialog/dialog_words.h"
#include "engine/causes.h"
#include "platform/replacement_file.h"
#include "writing/table_workbook.h"

namespace tuvo::dialog {
namespace {

// The warnings whose first line is always the same: the detail says it better.
bool FixedText(std::string_view text) {
  return text == lines::kUnknownTitle || text == lines::kTemplateMismatch ||
         text == lines::kNoInvoiceRows || text == lines::kFault;
}

// `text` on one line: line feeds and tabs become spaces.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// The detail split where it starts saying what to do: at the finding's
// remedy where the detail holds it; else at its first sentence that begins
// with "请" (please); without one, at its last sentence.
std::pair<std::string, std::string> SplitDetail(const std::string& detail,
                                                const std::string& remedy) {
  if (std::size_t at = remedy.empty() ? std::string::npos : detail.find(remedy);
      at != std::string::npos) {
    static constexpr std::string_view kPlease = "请";
    std::size_t end = at + remedy.size();
    // A "请" right before the remedy moves to the fix with it, so that the problem does not end in
    // a stray word. The size test comes first because the unsigned subtraction would wrap for a
    // remedy at the very start.
    if (at >= kPlease.size() &&
        std::string_view(detail).substr(at - kPlease.size(), kPlease.size()) == kPlease) {
      at -= kPlease.size();
    }
    // Text after the remedy is joined to the text before it, so the problem keeps both.
    return {detail.substr(0, at) + detail.substr(end), detail.substr(at, end - at)};
  }
  static constexpr std::string_view kStop = "。";
  static constexpr std::string_view kPlease = "请";
  std::vector<std::size_t> starts{0};
  for (std::size_t at = detail.find(kStop); at != std::string::npos;
       at = detail.find(kStop, at + kStop.size())) {
    // A stop at the very end opens no new sentence; a detail of one sentence therefore has only
    // the start 0 and gets no fix.
    if (at + kStop.size() < detail.size()) starts.push_back(at + kStop.size());
  }
  std::size_t split = std::string::npos;
  // Begins at the second sentence, since a split at 0 would leave no problem. "A。B。请C。" gives
  // "A。B。" and "请C。"; "A。B。" gives "A。" and "B。".
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (std::string_view(detail).substr(starts[i]).starts_with(kPlease)) {
      split = starts[i];
      break;
    }
  }
  if (split == std::string::npos && starts.size() > 1) split = starts.back();
  if (split == std::string::npos) return {detail, {}};
  return {detail.substr(0, split), detail.substr(split)};
}

}  // namespace

ProblemList::ProblemList(WorkbookCheck check, SpreadsheetFactory spreadsheet)
    : check_(std::move(check)), spreadsheet_(std::move(spreadsheet)) {}

// The path passed is a reference into check_ itself; this works because CheckFindings builds a
// result of its own and check_ is replaced only after it returns.
void ProblemList::Recheck() { check_ = CheckFindings(check_.workbook, spreadsheet_); }

std::string ProblemList::WorkbookName() const {
  const std::size_t slash = check_.workbook.find_last_of("/\\");
  return slash == std::string::npos ? check_.workbook : check_.workbook.substr(slash + 1);
}

// The qualified name is needed: a plain Verdict would find this member, not the free function.
std::string ProblemList::Verdict() const { return dialog::Verdict(check_); }

std::string ProblemList::ColumnTitle(int column) {
  switch (column) {
    case kCell:
      return std::string(words::kListCellColumn);
    case kHeader:
      return std::string(words::kListHeaderColumn);
    case kProblem:
      return std::string(words::kListProblemColumn);
    case kFix:
      return std::string(words::kListFixColumn);
    default:
      return {};
  }
}

std::string ProblemList::Text(int row, int column) const {
  // The row is not checked here, so callers must pass 0 to rows() - 1.
  const Finding& finding = check_.findings[static_cast<std::size_t>(row)];
  switch (column) {
    case kCell:
      return finding.cell;
    case kHeader:
      return OneLine(finding.header);
    case kProblem: {
      std::string problem = SplitDetail(finding.detail, finding.remedy).first;
      // Empty when the detail is empty or is nothing but the remedy; the first line then stands
      // in, even a fixed one.
      if (problem.empty()) return OneLine(finding.text);
      if (!FixedText(finding.text)) problem = finding.text + " " + problem;
      return OneLine(std::move(problem));
    }
    case kFix:
      return OneLine(SplitDetail(finding.detail, finding.remedy).second);
    default:
      return {};
  }
}

std::string ProblemList::CopyText(const std::vector<int>& rows) const {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    text += ColumnTitle(column);
    text += column + 1 < kColumns ? '\t' : '\n';
  }
  for (const int row : rows) {
    // Numbers outside the list, such as a selection older than a recheck, are skipped; a number
    // given twice is copied twice.
    if (row < 0 || row >= this->rows()) continue;
    for (int column = 0; column < kColumns; ++column) {
      text += Text(row, column);
      text += column + 1 < kColumns ? '\t' : '\n';
    }
  }
  return text;
}

std::optional<std::string> ProblemList::Save(const std::string& path) const {
  std::vector<std::string> titles;
  for (int column = 0; column < kColumns; ++column) titles.push_back(ColumnTitle(column));
  // Only a FileError becomes a returned description; other exceptions reach the caller.
  try {
    return writing::WriteTable(path, std::string(words::kListSheetName), titles, rows(),
                               [this](int row, int column) { return Text(row, column); });
  } catch (const platform::FileError& failure) {
    return std::string(failure.what());  // the path takes no file
  }
}

}  // namespace tuvo::dialog
