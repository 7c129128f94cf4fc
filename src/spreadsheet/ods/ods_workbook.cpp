#include "spreadsheet/ods/ods_workbook.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/cell_name.h"
#include "engine/utf8.h"
#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/iso_date.h"
#include "spreadsheet/ods/data_styles.h"
#include "spreadsheet/ods/odf_names.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/reading/text_grid.h"
#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xml/expat_driver.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::ods {
namespace {

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
// Cells set by repeating a row or a cell that holds a value or a cell style
// of its own: far beyond any invoice workbook, and a bound on what a few
// bytes of repeat counts can cost.
constexpr std::int64_t kMaxRepeatedCells = 20'000'000;
// What the reader may make beyond the cells the file spells out, in bytes
// held (kGridCellCost for each cell holding a value, two bytes for each
// character): copies of repeated rows and cells, and the spaces of text:s.
// Far beyond any invoice workbook; checked before the memory is taken.
constexpr std::uint64_t kMaxMadeBytes = 128ull << 20;
// The automatic styles' attributes held, in bytes (kGridCellCost for each).
constexpr std::uint64_t kMaxStyleBytes = 32ull << 20;

using reading::Fail;

// Repeat counts are read leniently: a missing attribute, "0", "-3", "3x" and a number too large
// for 64 bits all count as 1. There is no upper bound here, so callers clamp the result before
// they add or loop with it.
std::int64_t Count(const char* text) {
  if (text == nullptr) return 1;
  std::int64_t value = 0;
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 1) return 1;
  return value;
}

// Feeds a part of the package through expat (xml/expat_driver.h) to
// `start`, `end` and `text`.
class PartParser {
 public:
  using OnStart = std::function<void(const Name&, const char**)>;
  using OnEnd = std::function<void(const Name&)>;
  using OnText = std::function<void(std::string_view)>;

  PartParser(OnStart start, OnEnd end, OnText text)
      : start_(std::move(start)), end_(std::move(end)), text_(std::move(text)) {}

  void Parse(const zip::ZipPackage& package, std::string_view part, std::uint64_t max_bytes) {
    zip::PackageLimits limits;
    const auto reader = package.OpenPart(part, limits.For(max_bytes));
    xml::ExpatDriver driver(*reader, reader->where(), xml::kLargePartMarkup, *this, "UTF-8");
    driver.ParseAll();
  }

 private:
  friend class xml::ExpatDriver;
  void Start(const char* name, const char** attributes) { start_(Split(name), attributes); }
  void End(const char* name) { end_(Split(name)); }
  void Text(std::string_view text) { text_(text); }

  OnStart start_;
  OnEnd end_;
  OnText text_;
};

// Seconds of an ISO 8601 duration "PT10H10M10.5S" (or with days), as a
// fraction of a day; nullopt for other text.
std::optional<double> DurationInDays(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') negative = true, text.remove_prefix(1);
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool in_time = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      in_time = true;
      text.remove_prefix(1);
      continue;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + text.size()) return std::nullopt;
    const char unit = *end;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    if (unit == 'D' && !in_time)
      seconds += value * 86400;
    else if (unit == 'H' && in_time)
      seconds += value * 3600;
    else if (unit == 'M' && in_time)
      seconds += value * 60;
    else if (unit == 'S' && in_time)
      seconds += value;
    else
      return std::nullopt;
  }
  return (negative ? -seconds : seconds) / 86400;
}

class ContentReader {
 public:
  // `first_rows`: the first row of every table is read instead of the active
  // table, into first_cells.
  ContentReader(std::string file, std::string active, DataStyles& styles, bool first_rows = false)
      : file_(std::move(file)),
        active_(std::move(active)),
        styles_(styles),
        first_rows_(first_rows) {}

  std::shared_ptr<TextGrid> grid = std::make_shared<TextGrid>();
  std::string sheet_name;
  bool found_sheet = false;
  std::vector<SheetFirstCell> first_cells;  // with first_rows: A1 of each table

  void Start(const Name& n, const char** attributes) {
    if (n.Is(kOfficeNs, "automatic-styles")) in_styles_ = true;
    if (in_styles_) {
      ChargeStyle(attributes);
      styles_.Start(n, attributes);
      return;
    }
    if (n.Is(kTableNs, "null-date")) {
      const char* value = Attribute(attributes, kTableNs, "date-value");
      date1904_ = value != nullptr && std::string_view(value).rfind("1904-01-01", 0) == 0;
    } else if (n.Is(kTableNs, "table")) {
      StartTable(attributes);
    } else if (!in_table_) {
      return;
    } else if (in_cell_ && n.ns == kTableNs &&
               (n.local == "table-row" || n.local == "table-cell" ||
                n.local == "covered-table-cell")) {
      // A row or cell inside a cell: what it holds is no cell of the sheet.
      Fail(SpreadsheetFailure::kCorrupt, Where() +
                                             ": the cell holds a table:" + std::string(n.local) +
                                             " of its own, which a table never has; its cells "
                                             "would be lost");
    } else if (n.Is(kTableNs, "table-column")) {
      const char* style = Attribute(attributes, kTableNs, "default-cell-style-name");
      columns_ += Count(Attribute(attributes, kTableNs, "number-columns-repeated"));
      column_styles_.push_back(
          {std::min<std::int64_t>(columns_, kMaxColumns), style != nullptr ? style : ""});
    } else if (n.Is(kTableNs, "table-row")) {
      row_repeat_ = Count(Attribute(attributes, kTableNs, "number-rows-repeated"));
      column_ = 0;
      row_cells_.clear();
    } else if (n.Is(kTableNs, "table-cell") || n.Is(kTableNs, "covered-table-cell")) {
      StartCell(n.local == "covered-table-cell", attributes);
    } else if (in_cell_ && annotation_depth_ == 0) {
      if (n.Is(kOfficeNs, "annotation")) {
        ++annotation_depth_;
      } else if (n.Is(kTextNs, "p")) {
        if (paragraphs_++ > 0) text_ += '\n';
      } else if (n.Is(kTextNs, "s")) {
        const auto spaces = static_cast<std::size_t>(
            std::min<std::int64_t>(Count(Attribute(attributes, kTextNs, "c")), 1024));
        Make(2 * spaces);
        Append(std::string(spaces, ' '));
      } else if (n.Is(kTextNs, "tab")) {
        text_ += '\t';
      } else if (n.Is(kTextNs, "line-break")) {
        text_ += '\n';
      }
    } else if (n.Is(kOfficeNs, "annotation")) {
      ++annotation_depth_;
    }
  }

  void End(const Name& n) {
    if (n.Is(kOfficeNs, "automatic-styles")) in_styles_ = false;
    if (in_styles_) styles_.End(n);
    if (in_styles_) return;
    if (n.Is(kTableNs, "table")) {
      if (--table_depth_ == 0) in_table_ = false;
      return;
    }
    if (!in_table_) return;
    if (n.Is(kOfficeNs, "annotation")) {
      if (annotation_depth_ > 0) --annotation_depth_;
    } else if (n.Is(kTableNs, "table-cell") || n.Is(kTableNs, "covered-table-cell")) {
      EndCell();
    } else if (n.Is(kTableNs, "table-row")) {
      EndRow();
    }
  }

  void Text(std::string_view text) {
    if (in_styles_) styles_.Text(text);
    if (in_cell_ && annotation_depth_ == 0 && paragraphs_ > 0) Append(text);
  }

  // Runs `call`. A failure in the first table while another is named active
  // is held back: that table is read only if the named one is not there.
  template <typename Call>
  void Guarded(Call&& call) {
    if (!in_table_ || found_named_ || first_rows_) return call();
    try {
      call();
    } catch (const SpreadsheetError&) {
      deferred_ = std::current_exception();
      in_table_ = false;
      in_cell_ = false;
    }
  }

  // Raises what was held back, when the table it concerns is the one read.
  void RaiseDeferred() const {
    if (deferred_ && !found_named_) std::rethrow_exception(deferred_);
  }

 private:
  // A run of cells of the row that count for the used range: holding a
  // value (or an error), or empty with a style of their own (`styled`).
  struct RowCell {
    std::int64_t column;
    std::int64_t repeat;
    std::u16string text;
    std::string error;
    bool number = false;
    bool styled = false;
  };
  struct ColumnStyle {
    std::int64_t last;  // the last column (from 1) of the run
    std::string style;  // its default cell style, or ""
  };

  // The default cell style of `column` (from 1), or "".
  std::string_view ColumnDefaultStyle(std::int64_t column) const {
    for (const ColumnStyle& run : column_styles_) {
      if (run.last >= column) return run.style;
    }
    return {};
  }

  // The first and last column of columns first..last (from 1) whose cells of
  // `style` carry a style of their own: one that is neither none, nor
  // "Default", nor the column's default cell style. Nothing when none does.
  std::optional<std::pair<std::int64_t, std::int64_t>> OwnStyleSpan(std::string_view style,
                                                                    std::int64_t first,
                                                                    std::int64_t last) const {
    if (style.empty() || style == "Default") return std::nullopt;
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    std::int64_t run_first = 1;
    const auto add = [&](std::int64_t from, std::int64_t to) {
      if (from > to) return;
      if (!span) span = {from, to};
      span->second = to;
    };
    for (const ColumnStyle& run : column_styles_) {
      if (run_first > last) break;
      if (run.last >= first && run.style != style)
        add(std::max(run_first, first), std::min(run.last, last));
      run_first = run.last + 1;
    }
    add(std::max(run_first, first), last);  // columns the table does not describe
    return span;
  }

  void StartTable(const char** attributes) {
    if (table_depth_++ > 0) {
      // A table inside a table (a sub-table in a cell): its rows are no rows
      // of the sheet, and would be lost.
      if (in_table_) {
        Fail(SpreadsheetFailure::kUnsupported,
             Where() +
                 ": the cell holds a table of its own (a sub-table), which this reader "
                 "does not read; its rows would be lost");
      }
      return;
    }
    const char* name = Attribute(attributes, kTableNs, "name");
    std::string table = name != nullptr ? name : "";
    if (first_rows_) {
      in_table_ = true;
      grid = std::make_shared<TextGrid>();
    } else {
      const bool named = !active_.empty() && table == active_;
      // The first table is read until the one named active comes, if it does.
      in_table_ = !found_named_ && (named || !found_sheet);
      if (!in_table_) return;
      if (found_sheet) {  // the first table's cells go
        grid = std::make_shared<TextGrid>();
        deferred_ = nullptr;
      }
      found_named_ = named || active_.empty();
    }
    found_sheet = true;
    sheet_name = std::move(table);
    row_ = 0;
    columns_ = 0;
    column_styles_.clear();
    repeated_cells_ = 0;
    made_bytes_ = 0;
  }

  // Counts `bytes` the reader makes beyond what the file spells out.
  void Make(std::uint64_t bytes) {
    made_bytes_ += bytes;
    if (made_bytes_ > kMaxMadeBytes) {
      Fail(SpreadsheetFailure::kTooLarge,
           reading::SheetPrefix(file_, sheet_name) +
               "repeated rows and cells holding values, and repeated spaces, come to more than " +
               std::to_string(kMaxMadeBytes) + " bytes, the limit of this reader");
    }
  }

  void Append(std::string_view text) {
    if (text_.size() + text.size() > kMaxCellTextBytes) {
      Fail(SpreadsheetFailure::kTooLarge, Where() + ": the cell's text is longer than " +
                                              std::to_string(kMaxCellTextBytes) +
                                              " bytes, the limit of this reader");
    }
    text_.append(text);
  }

  // Counts the attributes of an automatic style's element, held by the styles.
  void ChargeStyle(const char** attributes) {
    style_bytes_ += kGridCellCost;
    for (int i = 1; attributes[i - 1] != nullptr; i += 2)
      style_bytes_ += std::strlen(attributes[i]);
    if (style_bytes_ > kMaxStyleBytes) {
      Fail(SpreadsheetFailure::kTooLarge, file_ + ": the styles come to more than " +
                                              std::to_string(kMaxStyleBytes) +
                                              " bytes, the limit of this reader");
    }
  }

  // Copies what the end tag will need, because expat's attribute strings are gone by then, and
  // clears what the previous cell left behind.
  void StartCell(bool covered, const char** attributes) {
    in_cell_ = true;
    covered_ = covered;
    cell_repeat_ = Count(Attribute(attributes, kTableNs, "number-columns-repeated"));
    const char* type = Attribute(attributes, kOfficeNs, "value-type");
    type_ = type != nullptr ? type : "";
    const char* calc_type = Attribute(attributes, "", "value-type");
    // An office value-type may stand beside one from an extension namespace. The extension's is
    // preferred whatever the order of the attributes, as it is the one that can say "error".
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      const Name a = Split(attributes[i]);
      if (a.local == "value-type" && a.ns != kOfficeNs) calc_type = attributes[i + 1];
    }
    error_ = calc_type != nullptr && std::string_view(calc_type) == "error";
    // Keeps a missing attribute apart from an empty one: an empty string-value makes an empty
    // cell, while a missing one lets the paragraphs supply the text.
    const auto value_of = [&](std::string_view local) {
      const char* v = Attribute(attributes, kOfficeNs, local);
      return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    };
    value_ = value_of("value");
    date_value_ = value_of("date-value");
    time_value_ = value_of("time-value");
    boolean_value_ = value_of("boolean-value");
    string_value_ = value_of("string-value");
    const char* style = Attribute(attributes, kTableNs, "style-name");
    style_ = style != nullptr ? style : "";
    text_.clear();
    paragraphs_ = 0;
  }

  std::string Where() const {
    return reading::CellPlace(
        reading::SheetPlace(file_, sheet_name),
        static_cast<std::int32_t>(std::min<std::int64_t>(row_ + 1, kMaxRows)),
        static_cast<std::int32_t>(std::min<std::int64_t>(column_ + 1, kMaxColumns)));
  }

  double Number(const std::optional<std::string>& text) const {
    double value = 0;
    if (text) {
      const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
      if (error == std::errc() && end == text->data() + text->size()) {
        reading::FailUnlessFinite(value, Where());
        return value;
      }
    }
    Fail(SpreadsheetFailure::kCorrupt, Where() + ": the value \"" +
                                           text.value_or("").substr(0, 40) + "\" of a " + type_ +
                                           " cell is not a number");
  }

  std::u16string CellText() const {
    using cell_text::NumberFormatKind;
    std::u16string out;
    if (covered_) return out;
    // The cell's data style as an Excel format code decides, as in .xlsx; a
    // cell without one is what its value type says.
    // A cell without a style of its own has its column's default cell style.
    bool has_format = false;
    const NumberFormatKind kind =
        styles_.KindOf(style_.empty() ? ColumnDefaultStyle(column_ + 1) : style_, &has_format);
    const auto kind_or = [&](NumberFormatKind fallback) { return has_format ? kind : fallback; };
    if (type_ == "float" || type_ == "percentage") {
      cell_text::AppendNumericCellText(Number(value_), kind, date1904_, out);
    } else if (type_ == "currency") {
      cell_text::AppendNumericCellText(Number(value_), kind_or(NumberFormatKind::kCurrency),
                                       date1904_, out);
    } else if (type_ == "date") {
      const std::optional<double> serial =
          cell_text::IsoDateToSerial(date_value_.value_or(""), date1904_);
      if (!serial) {
        Fail(SpreadsheetFailure::kCorrupt, Where() + ": the date \"" +
                                               date_value_.value_or("").substr(0, 40) +
                                               "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*serial, kind_or(NumberFormatKind::kDate), date1904_, out);
    } else if (type_ == "time") {
      const std::optional<double> days = DurationInDays(time_value_.value_or(""));
      if (days) reading::FailUnlessFinite(*days, Where());
      if (!days) {
        Fail(SpreadsheetFailure::kCorrupt, Where() + ": the time \"" +
                                               time_value_.value_or("").substr(0, 40) +
                                               "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*days, kind, date1904_, out);
    } else if (type_ == "boolean") {
      cell_text::AppendBooleanText(boolean_value_.value_or("") == "true", out);
    } else if (string_value_) {
      out = ToUtf16(*string_value_);
    } else {
      out = ToUtf16(text_);
    }
    return out;
  }

  void EndCell() {
    in_cell_ = false;
    const std::int64_t repeat = std::min<std::int64_t>(cell_repeat_, kMaxColumns);
    if (column_ < kMaxColumns) {
      RowCell cell{column_ + 1, repeat, {}, {}};
      if (error_ && !covered_) {
        cell.error = text_.empty() ? "#VALUE!" : text_.substr(0, 40);
      } else {
        cell.text = CellText();
        cell.number = !covered_ && (type_ == "float" || type_ == "percentage" ||
                                    type_ == "currency" || type_ == "date" || type_ == "time");
      }
      const bool holds_value = !covered_ && (!type_.empty() || error_ || !cell.text.empty());
      if (holds_value) {
        row_cells_.push_back(std::move(cell));
      } else if (const auto span = OwnStyleSpan(
                     style_, column_ + 1, std::min<std::int64_t>(column_ + repeat, kMaxColumns))) {
        row_cells_.push_back(
            RowCell{span->first, span->second - span->first + 1, {}, {}, false, true});
      }
    }
    column_ += repeat;
  }

  void EndRow() {
    const std::int64_t repeat = std::min<std::int64_t>(row_repeat_, kMaxRows);
    if (!row_cells_.empty() && row_ < kMaxRows) {
      std::int64_t per_row = 0;
      for (const RowCell& cell : row_cells_)
        per_row += std::min(cell.repeat, kMaxColumns - cell.column + 1);
      const std::int64_t rows = std::min(repeat, kMaxRows - row_);
      repeated_cells_ += per_row * rows;
      if (repeated_cells_ > kMaxRepeatedCells) {
        Fail(SpreadsheetFailure::kTooLarge,
             reading::SheetPrefix(file_, sheet_name) +
                 "repeated rows and cells holding values or cell styles come to more than " +
                 std::to_string(kMaxRepeatedCells) + " cells, the limit of this reader");
      }
      // What the copies of the cells holding values will hold, before they
      // are made (formatted empty cells cost their bounds alone).
      std::uint64_t made = 0;
      for (const RowCell& cell : row_cells_) {
        if (cell.styled) continue;
        const auto copies =
            static_cast<std::uint64_t>(std::min(cell.repeat, kMaxColumns - cell.column + 1));
        if (copies > 1 || rows > 1) {
          made += copies * (kGridCellCost + 2 * (cell.text.size() + cell.error.size()));
        }
      }
      Make(made * static_cast<std::uint64_t>(rows));
      // Formatted empty cells set nothing but the used range, at once for
      // all the rows they repeat in.
      bool values = false;
      for (const RowCell& cell : row_cells_) {
        values = values || !cell.styled;
        if (cell.styled) {
          grid->SetStyled(static_cast<std::int32_t>(row_ + 1),
                          static_cast<std::int32_t>(cell.column),
                          static_cast<std::int32_t>(row_ + rows),
                          static_cast<std::int32_t>(cell.column + cell.repeat - 1));
        }
      }
      for (std::int64_t r = 0; values && r < rows; ++r) {
        const auto row = static_cast<std::int32_t>(row_ + 1 + r);
        for (const RowCell& cell : row_cells_) {
          if (cell.styled) continue;
          for (std::int64_t c = 0; c < cell.repeat && cell.column + c <= kMaxColumns; ++c) {
            const auto column = static_cast<std::int32_t>(cell.column + c);
            if (cell.error.empty()) {
              grid->Set(row, column, cell.text, cell.number);
            } else {
              grid->SetError(row, column, cell.error);
            }
          }
        }
      }
    }
    row_ += repeat;
    if (first_rows_) {
      if (grid->Error(1, 1) == nullptr) first_cells.push_back({sheet_name, grid->Text(1, 1)});
      in_table_ = false;  // the rest of the table is passed over
    }
  }

  std::string file_;
  std::string active_;
  DataStyles& styles_;
  bool first_rows_ = false;
  bool in_styles_ = false;
  bool in_table_ = false;
  bool date1904_ = false;
  std::int64_t row_ = 0;
  std::int64_t row_repeat_ = 1;
  std::int64_t column_ = 0;
  std::int64_t repeated_cells_ = 0;
  std::uint64_t made_bytes_ = 0;
  std::uint64_t style_bytes_ = 0;
  int table_depth_ = 0;  // table:table elements open
  bool found_named_ = false;
  std::exception_ptr deferred_;
  std::vector<RowCell> row_cells_;
  std::int64_t columns_ = 0;                // the columns the table describes
  std::vector<ColumnStyle> column_styles_;  // their default cell styles, in runs
  bool in_cell_ = false;
  bool covered_ = false;
  bool error_ = false;
  std::int64_t cell_repeat_ = 1;
  int annotation_depth_ = 0;
  int paragraphs_ = 0;
  std::string type_;
  std::string style_;
  std::optional<std::string> value_, date_value_, time_value_, boolean_value_, string_value_;
  std::string text_;
};

// The table settings.xml names active, or "" when it names none.
std::string ActiveTableName(const zip::ZipPackage& package) {
  if (!package.Find("settings.xml")) return {};
  std::string active;
  bool in_item = false;
  std::string text;
  PartParser parser(
      [&](const Name& n, const char** attributes) {
        if (n.Is(kConfigNs, "config-item")) {
          const char* name = Attribute(attributes, kConfigNs, "name");
          in_item = active.empty() && name != nullptr && std::string_view(name) == "ActiveTable";
          text.clear();
        }
      },
      [&](const Name& n) {
        if (n.Is(kConfigNs, "config-item") && in_item) {
          active = text;
          in_item = false;
        }
      },
      [&](std::string_view t) {
        if (in_item && text.size() < 1024) text.append(t);
      });
  parser.Parse(package, "settings.xml", zip::PackageLimits().max_other_part_bytes);
  return active;
}

// True when the manifest gives a part encryption data (an element, not a
// comment or a name that mentions it). A manifest that cannot be read says
// nothing: the parts themselves then fail as damaged.
bool IsEncrypted(const zip::ZipPackage& package) {
  constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
  bool encrypted = false;
  PartParser parser(
      [&](const Name& n, const char**) {
        encrypted = encrypted || n.Is(kManifestNs, "encryption-data");
      },
      [](const Name&) {}, [](std::string_view) {});
  try {
    parser.Parse(package, "META-INF/manifest.xml", 8 << 20);
  } catch (const SpreadsheetError&) {
    return encrypted;
  }
  return encrypted;
}

class OdsWorkbook : public Workbook {
 public:
  explicit OdsWorkbook(std::shared_ptr<zip::ZipPackage> package) : package_(std::move(package)) {}

  std::unique_ptr<Worksheet> ActiveSheet() override {
    const std::string& file = package_->file_name();
    if (*closed_)
      Fail(SpreadsheetFailure::kCallFailed,
           file + ": ActiveSheet was called after the workbook was closed");
    DataStyles& styles = styles_;
    styles = DataStyles{};
    if (package_->Find("styles.xml")) {
      PartParser parser([&](const Name& n, const char** a) { styles.Start(n, a); },
                        [&](const Name& n) { styles.End(n); },
                        [&](std::string_view t) { styles.Text(t); });
      parser.Parse(*package_, "styles.xml", zip::PackageLimits().max_other_part_bytes);
    }
    // One pass over content.xml: the table settings name active, or the
    // first table when none has that name.
    ContentReader content(file, ActiveTableName(*package_), styles);
    PartParser parser(
        [&](const Name& n, const char** a) { content.Guarded([&] { content.Start(n, a); }); },
        [&](const Name& n) { content.Guarded([&] { content.End(n); }); },
        [&](std::string_view t) { content.Guarded([&] { content.Text(t); }); });
    parser.Parse(*package_, "content.xml", zip::PackageLimits().max_sheet_bytes);
    content.RaiseDeferred();
    if (content.found_sheet) {
      active_ = content.sheet_name;
      return std::make_unique<TextGridSheet>(content.grid, content.sheet_name, file, closed_);
    }
    Fail(SpreadsheetFailure::kCorrupt, file + ": the spreadsheet holds no table");
  }

  // The first row of every table, in one more pass over content.xml.
  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    if (!active_) return {};  // ActiveSheet was not called
    ContentReader content(package_->file_name(), {}, styles_, true);
    PartParser parser([&](const Name& n, const char** a) { content.Start(n, a); },
                      [&](const Name& n) { content.End(n); },
                      [&](std::string_view t) { content.Text(t); });
    try {
      parser.Parse(*package_, "content.xml", zip::PackageLimits().max_sheet_bytes);
    } catch (const SpreadsheetError&) {
      return {};  // tables that do not read say nothing of their titles
    }
    std::vector<SheetFirstCell> cells;
    bool active_passed = false;
    for (SheetFirstCell& cell : content.first_cells) {
      if (!active_passed && cell.name == *active_) {
        active_passed = true;
        continue;
      }
      if (cells.size() < kMaxSheetsLooked) cells.push_back(std::move(cell));
    }
    return cells;
  }

  void Close() override {
    if (*closed_)
      Fail(SpreadsheetFailure::kCallFailed, package_->file_name() + ": Close was called twice");
    *closed_ = true;
  }

 private:
  std::shared_ptr<zip::ZipPackage> package_;
  DataStyles styles_;
  std::optional<std::string> active_;  // the active table's name, once read
  // Handed to each sheet as well, so the flag outlives the workbook and Close is seen through
  // sheets already given out.
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

}  // namespace

bool IsOpenDocumentSpreadsheet(const zip::ZipPackage& package) {
  zip::PackageLimits limits;
  if (package.Find("mimetype")) {
    try {
      return package.ReadPart("mimetype", limits.For(4096)).rfind(kMimeType, 0) == 0;
    } catch (const SpreadsheetError&) {
      return false;
    }
  }
  if (!package.Find("content.xml") || !package.Find("META-INF/manifest.xml")) return false;
  try {
    return package.ReadPart("META-INF/manifest.xml", limits.For(1 << 20)).find(kMimeType) !=
           std::string::npos;
  } catch (const SpreadsheetError&) {
    return false;
  }
}

std::unique_ptr<Workbook> OpenOdsWorkbook(std::shared_ptr<zip::ZipPackage> package) {
  if (package->Find("META-INF/manifest.xml") && IsEncrypted(*package)) {
    Fail(
        SpreadsheetFailure::kEncrypted,
        package->file_name() + ": the OpenDocument package is encrypted (protected by a password)");
  }
  if (!package->Find("content.xml")) {
    Fail(SpreadsheetFailure::kCorrupt,
         package->file_name() + ": the OpenDocument package has no content.xml");
  }
  return std::make_unique<OdsWorkbook>(std::move(package));
}

}  // namespace tuvo::ods
