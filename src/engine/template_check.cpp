/*
 * Compares a sheet's header row with the template and, where they differ, looks for the simplest
 * explanation before it warns. CheckTemplateHeader first collects the differing columns; with none
 * it is done, otherwise AlignHeaders tries one inserted, deleted or swapped column, and only when
 * that explains nothing are the columns told of one by one or as a list. The byte limits of single
 * values come from the same layouts, but their test does not depend on the header's.
 */
#include "engine/template_check.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/cell_name.h"
#include "engine/messages.h"
#include "engine/utf8.h"

namespace tuvo {
namespace {

// The letters of column `column` ("C").
std::string ColumnLetters(int column) {
  // Row 1 adds exactly one digit, so dropping the last character leaves the letters: "C1" gives
  // "C".
  std::string name = CellName(1, column);
  name.pop_back();
  return name;
}

// One column's found header is right when it equals the template's.
struct Alignment {
  Cause cause;  // kHeaderMismatchExtra, kHeaderMismatchMissing or kHeaderMismatchSwapped
  int column;   // the extra, missing or first swapped column
};

// An inserted, deleted or swapped column that, undone, makes every other
// header match; nothing when no one such change explains the differences.
std::optional<Alignment> AlignHeaders(const TemplateLayout& layout, const Masterplate& found,
                                      std::u16string_view after_last) {
  const int n = layout.columns;
  const auto want = [&](int column) { return layout.header_texts[column]; };
  // Column n + 1 lies past the template's width and reads after_last; the test for an inserted
  // column needs it to find the template's last header.
  const auto have = [&](int column) -> std::u16string_view {
    return column <= n ? std::u16string_view(found[column]) : after_last;
  };
  int first = 1;
  while (first <= n && have(first) == want(first)) ++first;
  if (first > n) return std::nullopt;
  // Column `first` inserted: the template's columns follow one to the right.
  bool extra = true;
  // With template A B C and found A X B, then C in after_last, first is 2: found column 3 is B and
  // column 4 is C, so X is the extra one.
  for (int column = first; column <= n && extra; ++column) extra = have(column + 1) == want(column);
  if (extra) return Alignment{Cause::kHeaderMismatchExtra, first};
  // Column `first` deleted: the rest moved one to the left.
  bool missing = first < n;
  // Found column n is not compared, since a deletion pulls a cell from outside the template into
  // it. Without the condition first < n this loop would run zero times for a wrong last header and
  // call it missing.
  for (int column = first; column < n && missing; ++column)
    missing = have(column) == want(column + 1);
  if (missing) return Alignment{Cause::kHeaderMismatchMissing, first};
  // Columns `first` and `first + 1` swapped.
  if (first < n && have(first) == want(first + 1) && have(first + 1) == want(first)) {
    bool rest = true;
    for (int column = first + 2; column <= n && rest; ++column) rest = have(column) == want(column);
    if (rest) return Alignment{Cause::kHeaderMismatchSwapped, first};
  }
  return std::nullopt;
}

}  // namespace

int CheckTemplateHeader(InvoiceKind kind, const Masterplate& masterplate, UserInterface& ui,
                        const HeaderPlace& place, bool each_column) {
  if (!IsKnownKind(kind)) return -1;
  const TemplateLayout& layout = LayoutOf(kind);
  std::vector<int> differing;
  for (int column = 1; column <= layout.columns; ++column) {
    if (masterplate[column] != layout.header_texts[column]) differing.push_back(column);
  }
  if (differing.empty()) return 1;
  const Language language = ui.language();
  DetailFacts facts;
  facts.file = place.file;
  facts.sheet = place.sheet;
  facts.row = std::to_string(layout.header_row);
  facts.title = ToUtf8(layout.title);
  // A warning about one column, or (column 0: no header text) the whole header.
  const auto show = [&](Cause cause, std::string cell, int column, const DetailFacts& details) {
    ui.ShowWarning({FirstLine(cause), std::string(CodeText(cause)),
                    DetailText(language, cause, details), std::move(cell),
                    ToUtf8(layout.header_texts[column]), std::string(FindingWhat(language, cause)),
                    std::string(FindingRemedy(language, cause))});
  };

  // Tried before each_column is looked at: one shifted column can make every header after it
  // differ, and even a check then gets a single warning.
  if (const auto alignment = AlignHeaders(layout, masterplate, place.after_last)) {
    const int column = alignment->column;
    DetailFacts details = facts;
    details.cell = CellName(layout.header_row, column);
    details.column = ColumnLetters(column);
    details.other_cell = CellName(layout.header_row, column + 1);
    details.found = messages::Visible(language, ToUtf8(masterplate[column]));
    details.expected = ToUtf8(layout.header_texts[column]);
    // A copy to move from: details.cell must keep its text, because show still passes details to
    // DetailText.
    std::string cell = details.cell;
    show(alignment->cause, std::move(cell), column, details);
    return -1;
  }
  std::vector<messages::HeaderDifference> differences;
  // Built in the order of differing, so one index serves both lists below. The found text stays
  // raw here, as DifferingCharacters is given it unchanged while the detail shows it through
  // Visible.
  for (const int column : differing) {
    differences.push_back({CellName(layout.header_row, column), ToUtf8(layout.header_texts[column]),
                           ToUtf8(masterplate[column])});
  }
  if (each_column) {
    for (std::size_t i = 0; i < differing.size(); ++i) {
      const messages::HeaderDifference& difference = differences[i];
      DetailFacts details = facts;
      details.cell = difference.cell;
      details.expected = difference.expected;
      details.found = messages::Visible(language, difference.found);
      details.pointer =
          messages::DifferingCharacters(language, difference.expected, difference.found);
      show(Cause::kHeaderMismatchColumn, difference.cell, differing[i], details);
    }
    return -1;
  }
  facts.list = messages::HeaderDifferences(language, differences);
  show(Cause::kHeaderMismatch, {}, 0, facts);
  return -1;
}

int FieldLimit(InvoiceKind kind, int column) {
  const TemplateLayout& layout = LayoutOf(kind);
  // Keeps the index inside the limits table; CheckFieldLength takes the 0 as no limit.
  if (column < 1 || column > layout.columns) return 0;
  return layout.limits[column];
}

bool CheckFieldLength(InvoiceKind kind, std::string_view text, int column) {
  const int limit = FieldLimit(kind, column);
  // Counts bytes, not characters: under a limit of 20, ten Chinese characters of two GBK bytes
  // each still pass, and one more byte fails.
  return limit == 0 || text.size() <= static_cast<std::size_t>(limit);
}

}  // namespace tuvo
