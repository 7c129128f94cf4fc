#include "spreadsheet/ods/ods_workbook.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/cell_name.h"
#include "engine/utf8.h"
#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/iso_date.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/reading/text_grid.h"
#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xml/expat_driver.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::ods {
namespace {

constexpr std::string_view kMimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
constexpr std::string_view kConfigNs = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
// What the reader may make beyond the cells the file spells out, in bytes
// held (kGridCellCost for each cell, two bytes for each character): copies of
// repeated rows and cells holding a value, and the spaces of text:s. Far
// beyond any invoice workbook, and a bound on what a few bytes of repeat
// counts can cost; checked before the memory is taken.
constexpr std::uint64_t kMaxMadeBytes = 128ull << 20;
// The styles' names held, in bytes (kGridCellCost for each style).
constexpr std::uint64_t kMaxStyleBytes = 32ull << 20;

using reading::Fail;

using Name = xlsx::ExpatName;

Name Split(const char* name) { return xlsx::SplitExpatName(name); }

const char* Attribute(const char** attributes, std::string_view ns, std::string_view local) {
  return xlsx::FindExpatAttribute(attributes, ns, local);
}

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
  using Start = std::function<void(const Name&, const char**)>;
  using End = std::function<void(const Name&)>;
  using Text = std::function<void(std::string_view)>;

  PartParser(Start start, End end, Text text)
      : start_(std::move(start)), end_(std::move(end)), text_(std::move(text)) {}

  void Parse(const xlsx::ZipPackage& package, std::string_view part, std::uint64_t max_bytes) {
    xlsx::PackageLimits limits;
    const auto reader = package.OpenPart(part, limits.For(max_bytes));
    xlsx::ExpatDriver driver(
        reader->where(), [&](const char* name, const char** a) { start_(Split(name), a); },
        [&](const char* name) { end_(Split(name)); }, text_);
    driver.ParseAll(*reader);
  }

 private:
  Start start_;
  End end_;
  Text text_;
};

// Data styles by name (their kind), and cell styles by name (their data style).
struct Styles {
  std::string file;  // for descriptions
  std::map<std::string, cell_text::NumberFormatKind, std::less<>> data_styles;
  std::map<std::string, std::string, std::less<>> cell_styles;
  std::uint64_t bytes = 0;  // held in the two maps

  void Charge(std::size_t size) {
    bytes += size + kGridCellCost;
    if (bytes > kMaxStyleBytes) {
      Fail(SpreadsheetFailure::kTooLarge, file + ": the styles come to more than " +
                                              std::to_string(kMaxStyleBytes) +
                                              " bytes, the limit of this reader");
    }
  }

  cell_text::NumberFormatKind KindOf(std::string_view cell_style) const {
    const auto cell = cell_styles.find(cell_style);
    if (cell == cell_styles.end()) return cell_text::NumberFormatKind::kNumber;
    const auto data = data_styles.find(cell->second);
    return data == data_styles.end() ? cell_text::NumberFormatKind::kNumber : data->second;
  }

  // Collects the styles of a styles.xml or of content.xml's automatic styles.
  void Start(const Name& n, const char** attributes) {
    if (n.ns == kNumberNs && n.local.size() > 6 && n.local.substr(n.local.size() - 6) == "-style") {
      const char* name = Attribute(attributes, kStyleNs, "name");
      if (name == nullptr) return;
      cell_text::NumberFormatKind kind = cell_text::NumberFormatKind::kNumber;
      if (n.local == "date-style") kind = cell_text::NumberFormatKind::kDate;
      if (n.local == "currency-style") kind = cell_text::NumberFormatKind::kCurrency;
      Charge(std::strlen(name));
      data_styles[name] = kind;
    } else if (n.Is(kStyleNs, "style")) {
      const char* name = Attribute(attributes, kStyleNs, "name");
      const char* data = Attribute(attributes, kStyleNs, "data-style-name");
      if (name != nullptr && data != nullptr) {
        Charge(std::strlen(name) + std::strlen(data));
        cell_styles[name] = data;
      }
    }
  }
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
  ContentReader(std::string file, std::string active, Styles& styles)
      : file_(std::move(file)), active_(std::move(active)), styles_(styles) {}

  std::shared_ptr<TextGrid> grid = std::make_shared<TextGrid>();
  std::string sheet_name;
  bool found_sheet = false;  // grid holds a table: the one named active, else the first

  void Start(const Name& n, const char** attributes) {
    if (n.Is(kOfficeNs, "automatic-styles")) in_styles_ = true;
    if (in_styles_) {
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
    if (in_cell_ && annotation_depth_ == 0 && paragraphs_ > 0) Append(text);
  }

  // Runs `call`. A failure in the first table while another is named active
  // is held back: that table is read only if the named one is not there.
  template <typename Call>
  void Guarded(Call&& call) {
    if (!in_table_ || found_named_) return call();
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
  struct RowCell {
    std::int64_t column;
    std::int64_t repeat;
    std::u16string text;
    std::string error;
  };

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
    const bool named = !active_.empty() && table == active_;
    // The first table is read until the one named active comes, if it does.
    in_table_ = !found_named_ && (named || !found_sheet);
    if (!in_table_) return;
    if (found_sheet) {  // the first table's cells go
      grid = std::make_shared<TextGrid>();
      deferred_ = nullptr;
    }
    found_sheet = true;
    found_named_ = named || active_.empty();
    sheet_name = std::move(table);
    row_ = 0;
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

  void StartCell(bool covered, const char** attributes) {
    in_cell_ = true;
    covered_ = covered;
    cell_repeat_ = Count(Attribute(attributes, kTableNs, "number-columns-repeated"));
    const char* type = Attribute(attributes, kOfficeNs, "value-type");
    type_ = type != nullptr ? type : "";
    const char* calc_type = Attribute(attributes, "", "value-type");
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      const Name a = Split(attributes[i]);
      if (a.local == "value-type" && a.ns != kOfficeNs) calc_type = attributes[i + 1];
    }
    error_ = calc_type != nullptr && std::string_view(calc_type) == "error";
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
    if (type_ == "float") {
      cell_text::AppendNumericCellText(Number(value_), styles_.KindOf(style_), date1904_, out);
    } else if (type_ == "percentage") {
      cell_text::AppendNumericCellText(Number(value_), NumberFormatKind::kNumber, date1904_, out);
    } else if (type_ == "currency") {
      cell_text::AppendNumericCellText(Number(value_), NumberFormatKind::kCurrency, date1904_, out);
    } else if (type_ == "date") {
      const std::optional<double> serial =
          cell_text::IsoDateToSerial(date_value_.value_or(""), date1904_);
      if (!serial) {
        Fail(SpreadsheetFailure::kCorrupt, Where() + ": the date \"" +
                                               date_value_.value_or("").substr(0, 40) +
                                               "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*serial, NumberFormatKind::kDate, date1904_, out);
    } else if (type_ == "time") {
      const std::optional<double> days = DurationInDays(time_value_.value_or(""));
      if (days) reading::FailUnlessFinite(*days, Where());
      if (!days) {
        Fail(SpreadsheetFailure::kCorrupt, Where() + ": the time \"" +
                                               time_value_.value_or("").substr(0, 40) +
                                               "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*days, NumberFormatKind::kNumber, date1904_, out);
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
      }
      if (!cell.text.empty() || !cell.error.empty()) row_cells_.push_back(std::move(cell));
    }
    column_ += repeat;
  }

  void EndRow() {
    const std::int64_t repeat = std::min<std::int64_t>(row_repeat_, kMaxRows);
    if (!row_cells_.empty() && row_ < kMaxRows) {
      const std::int64_t rows = std::min(repeat, kMaxRows - row_);
      // What the copies will hold, before they are made.
      std::uint64_t made = 0;
      for (const RowCell& cell : row_cells_) {
        const auto copies =
            static_cast<std::uint64_t>(std::min(cell.repeat, kMaxColumns - cell.column + 1));
        if (copies > 1 || rows > 1) {
          made += copies * (kGridCellCost + 2 * (cell.text.size() + cell.error.size()));
        }
      }
      Make(made * static_cast<std::uint64_t>(rows));
      for (std::int64_t r = 0; r < rows; ++r) {
        const auto row = static_cast<std::int32_t>(row_ + 1 + r);
        for (const RowCell& cell : row_cells_) {
          for (std::int64_t c = 0; c < cell.repeat && cell.column + c <= kMaxColumns; ++c) {
            const auto column = static_cast<std::int32_t>(cell.column + c);
            if (cell.error.empty()) {
              grid->Set(row, column, cell.text);
            } else {
              grid->SetError(row, column, cell.error);
            }
          }
        }
      }
    }
    row_ += repeat;
  }

  std::string file_;
  std::string active_;
  Styles& styles_;
  bool in_styles_ = false;
  bool in_table_ = false;
  bool date1904_ = false;
  std::int64_t row_ = 0;
  std::int64_t row_repeat_ = 1;
  std::int64_t column_ = 0;
  std::uint64_t made_bytes_ = 0;
  int table_depth_ = 0;  // table:table elements open
  std::exception_ptr deferred_;
  bool found_named_ = false;
  std::vector<RowCell> row_cells_;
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
std::string ActiveTableName(const xlsx::ZipPackage& package) {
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
  parser.Parse(package, "settings.xml", xlsx::PackageLimits().max_other_part_bytes);
  return active;
}

// True when the manifest gives a part encryption data (an element, not a
// comment or a name that mentions it). A manifest that cannot be read says
// nothing: the parts themselves then fail as damaged.
bool IsEncrypted(const xlsx::ZipPackage& package) {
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
  explicit OdsWorkbook(std::shared_ptr<xlsx::ZipPackage> package) : package_(std::move(package)) {}

  std::unique_ptr<Worksheet> ActiveSheet() override {
    const std::string& file = package_->file_name();
    if (*closed_)
      Fail(SpreadsheetFailure::kCallFailed,
           file + ": ActiveSheet was called after the workbook was closed");
    Styles styles;
    styles.file = file;
    if (package_->Find("styles.xml")) {
      PartParser parser([&](const Name& n, const char** a) { styles.Start(n, a); },
                        [](const Name&) {}, [](std::string_view) {});
      parser.Parse(*package_, "styles.xml", xlsx::PackageLimits().max_other_part_bytes);
    }
    // One pass over content.xml: the table settings name active, or the
    // first table when none has that name.
    ContentReader content(file, ActiveTableName(*package_), styles);
    PartParser parser(
        [&](const Name& n, const char** a) { content.Guarded([&] { content.Start(n, a); }); },
        [&](const Name& n) { content.Guarded([&] { content.End(n); }); },
        [&](std::string_view t) { content.Guarded([&] { content.Text(t); }); });
    parser.Parse(*package_, "content.xml", xlsx::PackageLimits().max_sheet_bytes);
    content.RaiseDeferred();
    if (content.found_sheet) {
      return std::make_unique<TextGridSheet>(content.grid, content.sheet_name, file, closed_);
    }
    Fail(SpreadsheetFailure::kCorrupt, file + ": the spreadsheet holds no table");
  }

  void Close() override {
    if (*closed_)
      Fail(SpreadsheetFailure::kCallFailed, package_->file_name() + ": Close was called twice");
    *closed_ = true;
  }

 private:
  std::shared_ptr<xlsx::ZipPackage> package_;
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

}  // namespace

bool IsOpenDocumentSpreadsheet(const xlsx::ZipPackage& package) {
  xlsx::PackageLimits limits;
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

std::unique_ptr<Workbook> OpenOdsWorkbook(std::shared_ptr<xlsx::ZipPackage> package) {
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
