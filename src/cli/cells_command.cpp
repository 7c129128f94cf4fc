/*
 * Lists the active sheet's cell texts as tab-separated lines or as one JSON object. The row and
 * column options are parsed before any workbook is opened, so a bad value ends in the usage text
 * alone. Rows are then read and passed on one at a time, and this code holds the cells of a single
 * row however long the sheet is. An unreadable value is shown in its place, while any other
 * SpreadsheetError ends the listing with the conversion failure code.
 */
#include "cli/cells_command.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_words.h"
#include "cli/console_ui.h"
#include "cli/json_report.h"
#include "engine/convert_to_xml.h"
#include "engine/utf8.h"
#include "spreadsheet/reading/workbook_limits.h"

namespace tuvo::cli {
namespace {

// The whole text must be a number of at least 1. "12x" fails because parsing stops before the end,
// "0" and "-3" fail the range test, and empty or overflowing text sets the error code.
std::optional<std::int32_t> PositiveNumber(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// Doubling the backslash keeps the escapes reversible and the error marker unmistakable: a cell
// that really holds \E prints as \\E.
std::string Escaped(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      shown += c;
    }
  }
  return shown;
}

struct CellText {
  std::string text;    // UTF-8
  bool error = false;  // text is the error value of a cell that cannot be read
};

}  // namespace

std::optional<RowRange> ParseRows(const std::string& text) {
  const std::size_t dash = text.find('-');
  RowRange range;
  // Without a dash the length is npos, which takes the whole text. A leading dash, as in "-5",
  // leaves an empty first part, which is refused.
  const auto first = PositiveNumber(std::string_view(text).substr(0, dash));
  if (!first) return std::nullopt;
  range.first = *first;
  if (dash == std::string::npos) {
    range.last = *first;
  } else if (dash + 1 < text.size()) {
    // Reached for "5-9" but not for "5-", where `last` stays empty. "9-5" is refused as reversed,
    // and "5-9-2" because "9-2" is not a number.
    range.last = PositiveNumber(std::string_view(text).substr(dash + 1));
    if (!range.last || *range.last < range.first) return std::nullopt;
  }
  return range;
}

// May lie before the range's first row: "5-" on a sheet of 3 rows gives 3, and the listing is then
// empty.
std::int64_t LastRowListed(const RowRange& range, std::int32_t row_count) {
  return std::min<std::int64_t>(range.last ? *range.last : row_count, kMaxRows);
}

int RunCells(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet) {
  const Language language = LanguageOfLocale();
  RowRange range;
  if (options.rows) {
    const auto parsed = ParseRows(*options.rows);
    if (!parsed) {
      err << "tuvo-cli: " << words::RowsSyntax(language, *options.rows) << '\n'
          << UsageText(language);
      return kExitUsage;
    }
    range = *parsed;
  }
  std::optional<std::int32_t> columns_asked;
  if (options.columns) {
    columns_asked = PositiveNumber(*options.columns);
    if (!columns_asked || *columns_asked > kMaxColumns) {
      err << "tuvo-cli: " << words::ColumnsSyntax(language, *options.columns, kMaxColumns) << '\n'
          << UsageText(language);
      return kExitUsage;
    }
  }
  const std::string& workbook = options.operands[0];
  try {
    std::unique_ptr<SpreadsheetApplication> application = spreadsheet();
    std::unique_ptr<Workbook> book = application->Open(workbook);
    std::unique_ptr<Worksheet> sheet = book->ActiveSheet();
    const std::int32_t row_count = sheet->UsedRangeRowCount();
    // Rows asked for by number are read even past the used range.
    const std::int64_t last = LastRowListed(range, row_count);
    const std::int32_t last_column = sheet->UsedRangeLastColumn();
    // A width asked for wins, then the used range's last column; kCellsColumns serves when the
    // reader reports 0 or less.
    const std::int32_t columns =
        columns_asked ? *columns_asked : (last_column > 0 ? last_column : kCellsColumns);
    JsonStream json(out);
    if (options.json) {
      json.BeginObject();
      json.Key("workbook");
      json.Value(workbook);
      json.Key("sheet");
      json.Value(sheet->Name());
      json.Key("row_count");
      json.Value(row_count);
      json.Key("rows");
      json.BeginArray();
    }
    std::u16string text;
    std::vector<CellText> cells;
    // Counted in 64 bits: the last row may be the largest 32-bit number. The
    // listing stops once standard output takes no more.
    for (std::int64_t row64 = range.first; row64 <= last && !out.fail(); ++row64) {
      const auto row = static_cast<std::int32_t>(row64);
      cells.clear();
      for (std::int32_t column = 1; column <= columns; ++column) {
        try {
          sheet->ReadCellText(row, column, text);
          cells.push_back({ToUtf8(text), false});
        } catch (const SpreadsheetError& error) {
          // Only a bad cell value concerns one cell; other failures go on to the outer handler.
          if (error.code() != SpreadsheetFailure::kCellValue) throw;
          // The "?" stands in for a missing error value, so the cell does not look blank. The flag
          // also keeps it from being trimmed off the row's end below.
          cells.push_back({error.found().empty() ? "?" : error.found(), true});
        }
      }
      while (!cells.empty() && cells.back().text.empty() && !cells.back().error) cells.pop_back();
      if (options.json) {
        Json texts = Json::array();
        for (const CellText& cell : cells) {
          texts.push_back(cell.error ? Json{{"error", cell.text}} : Json(cell.text));
        }
        json.Value({{"row", row}, {"cells", std::move(texts)}});
        continue;
      }
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out << '\t';
        if (cells[i].error) out << "\\E";
        out << Escaped(cells[i].text);
      }
      // Written for blank rows too, so the n-th line is always row first + n - 1.
      out << '\n';
    }
    if (options.json) {
      // The first End closes the rows array, the second the outer object.
      json.End();
      json.End();
      out << '\n';
    }
    // The sheet goes before its book closes, and the book before the application quits. Doing this
    // inside the try lets a SpreadsheetError from closing be reported like one from reading.
    sheet.reset();
    book->Close();
    book.reset();
    application->Quit();
  } catch (const SpreadsheetError& error) {
    // Pushes out the rows already listed, so they come before the error message when both streams
    // share a terminal.
    out.flush();
    err << "tuvo-cli: " << workbook << ": " << SpreadsheetFailureDetail(language, error, workbook)
        << '\n';
    return kExitConversionFailed;
  }
  out.flush();
  return kExitSuccess;
}

}  // namespace tuvo::cli
