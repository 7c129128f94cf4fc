/*
 * Holds the wording of the causes in tables built while compiling, and finds the cause that fits a
 * spreadsheet or file error. The list causes.inc is read twice under different macros, once for
 * the rows of codes and once for the rows of causes, and RowOf indexes both by enum value. At run
 * time CauseOf turns an error into a cause, CodeOf leads from there to the code's general wording,
 * and DetailText fills the cause's own pattern with the facts.
 */
#include "engine/causes.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "engine/invoice_kind.h"
#include "engine/utf8.h"

namespace tuvo {
namespace {

// The names a detail may take: the fields of DetailFacts, and the two it
// fills itself.
constexpr std::string_view kDetailNames[] = {
    "file",    "sheet",       "cell",       "header",   "other_cell", "other_header",
    "found",   "title",       "output",     "folder",   "list",       "row",
    "bytes",   "limit",       "expected",   "last_row", "count",      "column",
    "pointer", "other_sheet", "extensions", "resave",   "titles",
};
// The names a first line may take.
constexpr std::string_view kLineNames[] = {"row", "column", "limit"};

// The names `text` takes, one bit each; a "{" that starts no name of
// `names` ends the constant evaluation (the row does not compile).
consteval std::uint64_t NamesOf(std::string_view text, std::span<const std::string_view> names) {
  std::uint64_t taken = 0;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) throw "a { without its }";
    const std::string_view name = text.substr(open + 1, close - open - 1);
    std::size_t i = 0;
    while (i < names.size() && names[i] != name) ++i;
    if (i == names.size()) throw "a name that is not one of DetailFacts";
    // One bit for each name, so order and repeats do not count: with kLineNames, "{limit} {row}
    // {limit}" gives 4 | 1 = 5. The mask has room for 64 names.
    taken |= std::uint64_t{1} << i;
  }
  return taken;
}

// The wording shared by all causes of one code: its stable text, then what is wrong and what to do
// in both languages. The macro fills it by position, so the member order must match the order in
// TUVO_CODE.
struct CodeRow {
  std::string_view text;
  std::string_view what_chinese;
  std::string_view what_english;
  std::string_view remedy_chinese;
  std::string_view remedy_english;
};

// The wording of one cause. The first line exists once, while the detail has a pattern for each
// language.
struct CauseRow {
  WarningCode code;
  std::string_view first_line;
  std::string_view chinese;
  std::string_view english;
};

consteval CauseRow Row(WarningCode code, std::string_view first_line, std::string_view chinese,
                       std::string_view english) {
  // Called only for its check, the result being dropped: a first line may take no name but those
  // FirstLine fills.
  NamesOf(first_line, kLineNames);
  // Comparing the sets of names ensures that a fact shown in one language is not left out in the
  // other.
  if (NamesOf(chinese, kDetailNames) != NamesOf(english, kDetailNames))
    throw "the Chinese and the English detail take different names";
  return {code, first_line, chinese, english};
}

// TUVO_CAUSE expands to nothing here, so the list yields code rows only. They stand in the order
// of the list, which must be the order of WarningCode.
constexpr CodeRow kCodes[] = {
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english) \
  {code, what_chinese, what_english, remedy_chinese, remedy_english},
#define TUVO_CAUSE(name, code, first_line, chinese, english)
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
};

// The second reading keeps the cause rows only, in what must be the order of Cause. Row runs while
// compiling, so a wrong name in a pattern stops the build.
constexpr CauseRow kCauses[] = {
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english)
#define TUVO_CAUSE(name, code, first_line, chinese, english) \
  Row(WarningCode::code, first_line, chinese, english),
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
};

// RowOf does not check its index, so each enum value needs a row. This compares the numbers of
// rows, not their order.
static_assert(std::size(kCodes) == kWarningCodeCount && std::size(kCauses) == kCauseCount);

const CauseRow& RowOf(Cause cause) { return kCauses[static_cast<std::size_t>(cause)]; }
const CodeRow& RowOf(WarningCode code) { return kCodes[static_cast<std::size_t>(code)]; }

constexpr std::string_view kReSave = "请在表格软件中打开它，另存为“Excel工作簿(*.xlsx)”后再转换。";
constexpr std::string_view kReSaveEnglish =
    "Open it in a spreadsheet program, save it as an Excel workbook (.xlsx) and convert that.";

bool IsEnglish(Language language) { return language == Language::kEnglish; }

// The search goes on behind the inserted value, so a value that contains the name is not replaced
// again and the loop ends.
void Replace(std::string& text, std::string_view name, std::string_view value) {
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at + value.size())) {
    text.replace(at, name.size(), value);
  }
}

// “A”、“B”或“C” / A, B or C; the Chinese items quoted when `quoted`.
std::string ListOf(Language language, const std::vector<std::string>& items, bool quoted) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      const bool last = i + 1 == items.size();
      // The separator goes before each item but the first: two items get only the "or", one item
      // stands alone, and no items give an empty text.
      list += IsEnglish(language) ? (last ? " or " : ", ") : (last ? "或" : "、");
    }
    list += IsEnglish(language) || !quoted ? items[i] : "“" + items[i] + "”";
  }
  return list;
}

// Every template's title, from the template rows.
std::string TitleList(Language language) {
  std::vector<std::string> titles;
  for (const TemplateLayout* layout : Layouts()) titles.push_back(ToUtf8(layout->title));
  return ListOf(language, titles, true);
}

// The words of a list separated by spaces.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    // Spaces in a row give no empty words: "xls  xlsx" yields two. After the last word, end + 1
    // lies past the size and ends the loop.
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

WarningCode CodeOf(Cause cause) { return RowOf(cause).code; }

std::string_view CodeText(WarningCode code) { return RowOf(code).text; }

std::string_view CodeText(Cause cause) { return CodeText(CodeOf(cause)); }

// Replacing the names one after another is enough here, because a number can never contain a name.
// Values the line does not take have no effect.
std::string FirstLine(Cause cause, std::int32_t row, int column, int limit) {
  std::string line(RowOf(cause).first_line);
  Replace(line, "{row}", std::to_string(row));
  Replace(line, "{column}", std::to_string(column));
  Replace(line, "{limit}", std::to_string(limit));
  return line;
}

std::string DetailText(Language language, Cause cause, const DetailFacts& facts) {
  const CauseRow& entry = RowOf(cause);
  std::string text(IsEnglish(language) ? entry.english : entry.chinese);
  // The brackets go together with their name, and before the filling, which would otherwise leave
  // an empty pair. Both languages' forms are tried; the one that is not in the text changes
  // nothing.
  if (facts.header.empty()) {  // a cell outside the template's columns
    Replace(text, "（“{header}”）", "");
    Replace(text, " ({header})", "");
  }
  if (facts.extensions.empty()) {  // a reader that does not name the formats
    Replace(text, "（{extensions}）", "");
    Replace(text, " ({extensions})", "");
  }
  // These two are put in before the pass below, which therefore reads their words as part of the
  // pattern.
  Replace(text, "{resave}", IsEnglish(language) ? kReSaveEnglish : kReSave);
  Replace(text, "{titles}", TitleList(language));
  // The spaced list becomes a phrase: "xls xlsx" gives "xls或xlsx" in Chinese and "xls or xlsx" in
  // English. It needs a variable of its own because the table below keeps only pointers.
  const std::string extensions = ListOf(language, WordsOf(facts.extensions), false);
  const std::pair<std::string_view, const std::string*> names[] = {
      {"{file}", &facts.file},
      {"{sheet}", &facts.sheet},
      {"{other_cell}", &facts.other_cell},
      {"{other_header}", &facts.other_header},
      {"{cell}", &facts.cell},
      {"{header}", &facts.header},
      {"{found}", &facts.found},
      {"{title}", &facts.title},
      {"{output}", &facts.output},
      {"{folder}", &facts.folder},
      {"{list}", &facts.list},
      {"{row}", &facts.row},
      {"{bytes}", &facts.bytes},
      {"{limit}", &facts.limit},
      {"{expected}", &facts.expected},
      {"{last_row}", &facts.last_row},
      {"{count}", &facts.count},
      {"{column}", &facts.column},
      {"{pointer}", &facts.pointer},
      {"{other_sheet}", &facts.other_sheet},
      {"{extensions}", &extensions},
  };
  // One pass over the pattern: a value is never read as a pattern itself
  // (a cell text holding "{output}" stays as it is).
  std::string filled;
  // With row "7", the pattern "Row {row}: {x}" is copied up to the first brace, takes the 7,
  // copies ": ", keeps the unknown "{" as it is and then copies "x}".
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('{', at);
    filled.append(text, at, open == std::string::npos ? std::string::npos : open - at);
    if (open == std::string::npos) break;
    at = open + 1;
    const std::string_view rest = std::string_view(text).substr(open);
    bool known = false;
    for (const auto& [name, value] : names) {
      // The names include their closing brace, so "{cell}" cannot match the start of a longer name
      // and the order of the table does not matter.
      if (rest.substr(0, name.size()) != name) continue;
      filled += *value;
      at = open + name.size();
      known = true;
      break;
    }
    if (!known) filled += '{';
  }
  return filled;
}

// This is the wording of the code, not of the cause: two causes with the same code get the same
// sentence. The view points into the constant table and stays valid.
std::string_view FindingWhat(Language language, Cause cause) {
  const CodeRow& code = RowOf(CodeOf(cause));
  return IsEnglish(language) ? code.what_english : code.what_chinese;
}

std::string_view FindingRemedy(Language language, Cause cause) {
  const CodeRow& code = RowOf(CodeOf(cause));
  return IsEnglish(language) ? code.remedy_english : code.remedy_chinese;
}

Cause CellValueCause(std::string_view found) {
  // Must come first, since front() may not be called on an empty text. "=A1+B1" then gives the
  // formula cause and "abc" the plain one.
  if (found.empty()) return Cause::kCellValueUnknown;
  return found.front() == '=' ? Cause::kCellValueFormula : Cause::kCellValue;
}

// The failure picks the group and, for a file that cannot be opened or is no workbook, the finding
// picks the exact cause; a finding without a case of its own gets the group's general cause.
// Failures that say nothing about the workbook leave the switch and become an internal error.
Cause CauseOf(const SpreadsheetError& error) {
  switch (error.code()) {
    case SpreadsheetFailure::kCannotOpen:
      switch (error.finding()) {
        case FileFinding::kMissing:
          return Cause::kWorkbookMissing;
        case FileFinding::kNoPermission:
          return Cause::kWorkbookNoPermission;
        case FileFinding::kFolder:
          return Cause::kWorkbookIsFolder;
        case FileFinding::kNotAFile:
          return Cause::kWorkbookNotAFile;
        default:
          return Cause::kWorkbookUnreadable;
      }
    case SpreadsheetFailure::kNotAWorkbook:
      switch (error.finding()) {
        case FileFinding::kEmpty:
          return Cause::kNotAWorkbookEmpty;
        case FileFinding::kText:
          return Cause::kNotAWorkbookText;
        case FileFinding::kHtml:
          return Cause::kNotAWorkbookHtml;
        case FileFinding::kPdf:
          return Cause::kNotAWorkbookPdf;
        case FileFinding::kZip:
          return Cause::kNotAWorkbookZip;
        default:
          return Cause::kNotAWorkbook;
      }
    case SpreadsheetFailure::kUnsupported:
      return error.finding() == FileFinding::kOlderThanExcel5 ? Cause::kWorkbookTooOld
                                                              : Cause::kWorkbookUnsupported;
    case SpreadsheetFailure::kCorrupt:
      return Cause::kWorkbookDamaged;
    case SpreadsheetFailure::kEncrypted:
      return Cause::kWorkbookEncrypted;
    case SpreadsheetFailure::kTooLarge:
      return Cause::kWorkbookTooLarge;
    case SpreadsheetFailure::kNotAWorksheet:
      return Cause::kNotAWorksheet;
    case SpreadsheetFailure::kCellValue:
      return CellValueCause(error.found());
    case SpreadsheetFailure::kUnavailable:
    case SpreadsheetFailure::kCallFailed:
      break;
  }
  return Cause::kInternalError;
}

// Problems without a cause of their own, kNone among them, end as the general kOutputFailed.
Cause CauseOf(const platform::FileError& error) {
  switch (error.problem()) {
    case platform::FileProblem::kFolderMissing:
      return Cause::kOutputFolderMissing;
    case platform::FileProblem::kNoPermission:
      return Cause::kOutputNoPermission;
    case platform::FileProblem::kNoSpace:
      return Cause::kOutputDiskFull;
    case platform::FileProblem::kIsFolder:
      return Cause::kOutputIsFolder;
    case platform::FileProblem::kIsWorkbook:
      return Cause::kOutputIsWorkbook;
    case platform::FileProblem::kNoReader:
      return Cause::kOutputNoReader;
    case platform::FileProblem::kReadOnly:
      return Cause::kOutputReadOnly;
    case platform::FileProblem::kInUse:
      return Cause::kOutputInUse;
    case platform::FileProblem::kReservedName:
      return Cause::kOutputReservedName;
    case platform::FileProblem::kForbiddenCharacter:
      // The length of the subject decides: 0 or 1 gives the plain cause, 2 or more the name-end
      // one.
      return error.subject().size() > 1 ? Cause::kOutputForbiddenCharacterNameEnd
                                        : Cause::kOutputForbiddenCharacter;
    case platform::FileProblem::kNone:
    case platform::FileProblem::kOther:
      break;
  }
  return Cause::kOutputFailed;
}

// found() has two uses: for kNotAWorkbook it is the spaced list of formats that DetailText turns
// into a phrase, otherwise what was found. The other facts stay empty for the caller to fill, as
// DetailText puts nothing in place of an empty one.
DetailFacts FactsOf(const SpreadsheetError& error) {
  DetailFacts facts;
  if (error.code() == SpreadsheetFailure::kNotAWorkbook) {
    facts.extensions = error.found();
  } else {
    facts.found = error.found();
  }
  return facts;
}

}  // namespace tuvo
