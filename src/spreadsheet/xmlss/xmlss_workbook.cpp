#include "spreadsheet/xmlss/xmlss_workbook.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/cell_name.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/cell_text/iso_date.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/reading/text_grid.h"
#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xml/expat_driver.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xmlss {
namespace {

constexpr std::string_view kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kExcelNs = "urn:schemas-microsoft-com:office:excel";
constexpr int kMaxStyleChain = 16;
// The file is one sheet's worth of XML or more, held to a sheet part's bound.
constexpr std::uint64_t kMaxFileBytes = zip::PackageLimits{}.max_sheet_bytes;
// What the styles and the sheets' names may hold: real workbooks (Excel's
// 64,000 styles, 65,536 sheets of 31 characters) stay below.
constexpr std::size_t kMaxStyleBytes = 32u << 20;
constexpr std::size_t kMaxSheetNameBytes = 8u << 20;

using reading::Fail;

using Name = xml::ExpatName;

Name Split(const char* name) { return xml::SplitExpatName(name); }

// The value of the attribute `local` (in any namespace or none), or nullptr.
const char* Attribute(const char** attributes, std::string_view local) {
  return xml::FindExpatAttribute(attributes, {}, local);
}

struct Style {
  // Empty when the style has no parent, which ends the search in KindOfStyle.
  std::string parent;
  std::optional<std::string> format;  // NumberFormat ss:Format, when the style has one
};

// What the file holds beside the cells: the styles, the sheets' names, the
// active sheet.
struct Survey {
  std::map<std::string, Style, std::less<>> styles;
  std::size_t style_bytes = 0;
  std::vector<std::string> sheet_names;
  std::size_t sheet_name_bytes = 0;
  // Counted from 0, and not checked against the sheets until ActiveSheet is called.
  std::size_t active = 0;
  bool date1904 = false;
};

cell_text::NumberFormatKind KindOfFormat(std::string_view format) {
  using cell_text::NumberFormatKind;
  if (format == "Currency" || format == "Euro Currency") return NumberFormatKind::kCurrency;
  if (format == "General Date" || format == "Short Date" || format == "Medium Date" ||
      format == "Long Date") {
    return NumberFormatKind::kDate;
  }
  static constexpr std::string_view kNamedNumbers[] = {
      "General", "General Number", "Fixed",  "Standard",   "Percent",     "Scientific",
      "Yes/No",  "True/False",     "On/Off", "Short Time", "Medium Time", "Long Time"};
  for (std::string_view named : kNamedNumbers) {
    if (format == named) return NumberFormatKind::kNumber;
  }
  return cell_text::ClassifyNumberFormat(164, format);  // a format code of the workbook's own
}

// The file at `path` as a stream of bytes for the parser, at most
// kMaxFileBytes of it.
class FileBytes final : public zip::ByteSource {
 public:
  explicit FileBytes(const std::string& path) : path_(path) {
    if (!file_.Open(path_)) {
      Fail(SpreadsheetFailure::kCannotOpen,
           path_ + ": cannot open the file: " + file_.error().text);
    }
    const std::optional<platform::FileStatus> status = file_.Status();
    if (status && status->size > kMaxFileBytes) FailTooLarge();
  }
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::int64_t got = file_.Read(buffer, capacity);
    if (got < 0) Fail(SpreadsheetFailure::kCannotOpen, path_ + ": cannot read the file");
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > kMaxFileBytes) FailTooLarge();  // a file that grew while read
    return static_cast<std::size_t>(got);
  }

 private:
  [[noreturn]] void FailTooLarge() const {
    Fail(SpreadsheetFailure::kTooLarge, path_ + ": the file is larger than " +
                                            std::to_string(kMaxFileBytes) +
                                            " bytes, the limit of this reader");
  }

  const std::string& path_;
  platform::InputFile file_;
  std::uint64_t total_ = 0;
};

// What an element is to the structure of a worksheet.
enum class Kind { kWorksheet, kTable, kRow, kCell, kData, kComment, kOther };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kWorksheet:
      return "the Worksheet";
    case Kind::kTable:
      return "a Table";
    case Kind::kRow:
      return "a Row";
    case Kind::kCell:
      return "a Cell";
    case Kind::kData:
      return "a Data element";
    case Kind::kComment:
      return "a Comment";
    case Kind::kOther:
      break;
  }
  return "another element";
}

// Reads the whole workbook in one pass: the styles, the sheets' names and the
// active sheet, and the cells of the sheet that is active when it begins (the
// ExcelWorkbook and Styles elements come before the worksheets in every file
// Excel writes). A file that names its active sheet or adds styles only
// after that sheet is read a second time, for that sheet's cells alone.
class BookHandler {
 public:
  // `survey` is complete when `sheet` is given: only that sheet's cells are
  // read. With `first_rows` (and a complete survey), the first row of every
  // sheet is read instead, into first_cells().
  BookHandler(std::string file, Survey survey, std::optional<std::size_t> sheet,
              bool first_rows = false)
      : file_(std::move(file)),
        survey_(std::move(survey)),
        target_(sheet),
        first_rows_(first_rows) {}

  // Reads the file; then read_sheet() is the sheet whose cells grid() holds.
  void Read() {
    FileBytes file(file_);
    const std::string where = file_ + ": ";
    xml::ExpatDriver driver(file, where, xml::kLargePartMarkup, *this, "UTF-8");
    driver_ = &driver;
    driver.ParseAll();
    driver_ = nullptr;
  }

  const Survey& survey() const { return survey_; }
  Survey take_survey() { return std::move(survey_); }
  std::int64_t read_sheet() const { return read_sheet_; }
  // Styles or the date system were given after the cells were read.
  bool late_survey() const { return late_survey_; }
  std::shared_ptr<TextGrid> grid() const { return grid_; }
  // With `first_rows`: each sheet's first cell, and the index of its sheet.
  std::vector<SheetFirstCell>& first_cells() { return first_cells_; }
  const std::vector<std::size_t>& first_sheets() const { return first_sheets_; }

 private:
  // The driver's events (xml/expat_driver.h), with names split.
  friend class xml::ExpatDriver;
  void Start(const char* name, const char** attributes) { Start(Split(name), attributes); }
  void End(const char* name) { End(Split(name)); }

  bool collecting() const { return !target_.has_value(); }

  void Start(const Name& n, const char** attributes) {
    ++depth_;
    if (depth_ == 1 && (n.ns != kSpreadsheetNs || n.local != "Workbook")) {
      Fail(SpreadsheetFailure::kNotAWorkbook,
           file_ + ": an XML file whose root is not an XML Spreadsheet 2003 Workbook");
    }
    if (n.ns == kSpreadsheetNs && n.local == "Worksheet") {
      StartWorksheet(attributes);
      return;
    }
    if (reading_) {
      StartInSheet(n, attributes);
    } else if (sheet_depth_ == 0 && collecting()) {
      StartSurvey(n, attributes);
    }
  }

  void End(const Name& n) {
    if (reading_ && depth_ > sheet_depth_) EndInSheet();
    if (depth_ == sheet_depth_) {
      sheet_depth_ = 0;
      reading_ = false;
    } else if (sheet_depth_ == 0 && collecting()) {
      EndSurvey(n);
    }
    --depth_;
  }

  void Text(std::string_view text) {
    if (reading_ && in_data_) {
      if (text_.size() + text.size() > kMaxCellTextBytes) {
        Fail(SpreadsheetFailure::kTooLarge,
             reading::CellPlace(where(), row_, column_) + ": the cell's text is longer than " +
                 std::to_string(kMaxCellTextBytes) + " bytes, the limit of this reader");
      }
      text_.append(text);
    } else if (in_active_ && active_text_.size() < 32) {
      active_text_.append(text);
    }
  }

  void StartWorksheet(const char** attributes) {
    if (sheet_depth_ != 0) {
      Fail(SpreadsheetFailure::kCorrupt,
           reading::SheetPlace(file_, worksheet_name()) + ": line " +
               std::to_string(driver_->line()) +
               " opens a Worksheet inside this worksheet, which a workbook never has; its rows "
               "and the rows after it would be lost");
    }
    ++worksheet_;
    sheet_depth_ = depth_;
    if (collecting()) {
      if (survey_.sheet_names.size() == kMaxSheets) {
        Fail(SpreadsheetFailure::kTooLarge,
             file_ + ": the workbook holds more than " + std::to_string(kMaxSheets) + " sheets");
      }
      const char* sheet_name = Attribute(attributes, "Name");
      std::string name = sheet_name != nullptr ? sheet_name : "";
      survey_.sheet_name_bytes += name.size();
      if (survey_.sheet_name_bytes > kMaxSheetNameBytes) {
        Fail(SpreadsheetFailure::kTooLarge, file_ + ": the sheets' names come to more than " +
                                                std::to_string(kMaxSheetNameBytes) +
                                                " bytes, the limit of this reader");
      }
      survey_.sheet_names.push_back(std::move(name));
    }
    const std::size_t wanted = target_ ? *target_ : survey_.active;
    reading_ = read_sheet_ < 0 && worksheet_ == static_cast<std::int64_t>(wanted);
    if (first_rows_) {
      reading_ = static_cast<std::size_t>(worksheet_) < survey_.sheet_names.size();
      grid_ = std::make_shared<TextGrid>();
      in_comment_ = 0;
      in_data_ = false;
    }
    if (reading_) {
      read_sheet_ = worksheet_;
      open_.clear();
      row_ = 0;
    }
  }

  std::string worksheet_name() const {
    const auto index = static_cast<std::size_t>(worksheet_);
    return worksheet_ >= 0 && index < survey_.sheet_names.size() ? survey_.sheet_names[index]
                                                                 : std::string();
  }

  void StartSurvey(const Name& n, const char** attributes) {
    if (n.ns == kSpreadsheetNs && n.local == "Style") {
      const char* id = Attribute(attributes, "ID");
      const char* parent = Attribute(attributes, "Parent");
      style_ = id != nullptr ? id : "";
      std::string parent_id = parent != nullptr ? parent : "";
      Charge(style_.size() + parent_id.size());
      survey_.styles[style_].parent = std::move(parent_id);
      late_survey_ = late_survey_ || read_sheet_ >= 0;
    } else if (n.ns == kSpreadsheetNs && n.local == "NumberFormat" && !style_.empty()) {
      const char* format = Attribute(attributes, "Format");
      std::string code = format != nullptr ? format : "General";
      Charge(code.size());
      survey_.styles[style_].format = std::move(code);
      late_survey_ = late_survey_ || read_sheet_ >= 0;
    } else if (n.ns == kExcelNs && n.local == "ActiveSheet") {
      in_active_ = true;
      active_text_.clear();
    } else if (n.ns == kExcelNs && n.local == "Date1904") {
      survey_.date1904 = true;
      late_survey_ = late_survey_ || read_sheet_ >= 0;
    }
  }

  void EndSurvey(const Name& n) {
    if (n.ns == kSpreadsheetNs && n.local == "Style") {
      style_.clear();
    } else if (n.ns == kExcelNs && n.local == "ActiveSheet") {
      in_active_ = false;
      std::size_t index = 0;
      const char* begin = active_text_.data();
      const char* end_of_text = begin + active_text_.size();
      const auto [end, error] = std::from_chars(begin, end_of_text, index);
      if (error == std::errc() && end == end_of_text) survey_.active = index;
    }
  }

  // Styles held, in bytes of their names and formats.
  void Charge(std::size_t bytes) {
    survey_.style_bytes += bytes + kGridCellCost;
    if (survey_.style_bytes > kMaxStyleBytes) {
      Fail(SpreadsheetFailure::kTooLarge, file_ + ": the styles come to more than " +
                                              std::to_string(kMaxStyleBytes) +
                                              " bytes, the limit of this reader");
    }
  }

  // The value of the attribute `local`, a whole number from `least` to
  // `most`, or `otherwise` when it is not given; any other value is a
  // damaged file.
  // `what` names the element in a description (made only for one).
  template <typename What>
  std::int64_t Number(const char** attributes, const char* local, std::int64_t otherwise,
                      std::int64_t least, std::int64_t most, const What& what) const {
    const char* value = Attribute(attributes, local);
    if (value == nullptr) return otherwise;
    std::int64_t number = 0;
    const std::string_view text(value);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < least ||
        number > most) {
      std::string label(local);
      for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (label == "mergeacross") label = "merge across";
      Fail(SpreadsheetFailure::kCorrupt, where() + ": " + std::string(what()) + " has the " +
                                             label + " \"" + reading::Excerpt(text) + "\", where " +
                                             std::to_string(least) + " to " + std::to_string(most) +
                                             " was expected");
    }
    return number;
  }

  std::string where() const { return reading::SheetPlace(file_, worksheet_name()); }

  [[noreturn]] void FailPlace(Kind kind, Kind parent) const {
    Fail(SpreadsheetFailure::kCorrupt, where() + ": line " + std::to_string(driver_->line()) +
                                           " holds " + KindName(kind) + " inside " +
                                           KindName(parent) +
                                           ", where this reader does not read it; the cells in "
                                           "it would be lost");
  }

  void StartInSheet(const Name& n, const char** attributes) {
    const Kind parent = open_.empty() ? Kind::kWorksheet : open_.back();
    Kind kind = Kind::kOther;
    if (n.ns == kSpreadsheetNs) {
      if (n.local == "Table") kind = Kind::kTable;
      if (n.local == "Row") kind = Kind::kRow;
      if (n.local == "Cell") kind = Kind::kCell;
      if (n.local == "Data") kind = Kind::kData;
      if (n.local == "Comment") kind = Kind::kComment;
    }
    // A comment's text is no cell's; what it holds is left alone.
    if (in_comment_ > 0 || kind == Kind::kComment) {
      ++in_comment_;
      open_.push_back(Kind::kComment);
      return;
    }
    open_.push_back(kind);
    switch (kind) {
      case Kind::kTable:
        if (parent != Kind::kWorksheet) FailPlace(kind, parent);
        break;
      case Kind::kRow: {
        if (parent != Kind::kTable) FailPlace(kind, parent);
        if (row_ >= kMaxRows) {
          Fail(SpreadsheetFailure::kCorrupt, where() + ": a row comes after row " +
                                                 std::to_string(kMaxRows) +
                                                 ", the last row of a sheet");
        }
        row_ = static_cast<std::int32_t>(
            Number(attributes, "Index", row_ + 1, row_ + 1, kMaxRows, [] { return "a row"; }));
        row_span_ =
            static_cast<std::int32_t>(Number(attributes, "Span", 0, 0, kMaxRows - row_, [&] {
              return "row " + std::to_string(row_) + " (which may span up to row " +
                     std::to_string(kMaxRows) + ", the last row of a sheet)";
            }));
        column_ = 0;
        break;
      }
      case Kind::kCell: {
        if (parent != Kind::kRow) FailPlace(kind, parent);
        const auto row = [&] { return "a cell of row " + std::to_string(row_); };
        if (column_ >= kMaxColumns) {
          Fail(SpreadsheetFailure::kCorrupt,
               where() + ": " + row() + " comes after column XFD, the last column of a sheet");
        }
        column_ = static_cast<std::int32_t>(
            Number(attributes, "Index", column_ + 1, column_ + 1, kMaxColumns, row));
        const char* style = Attribute(attributes, "StyleID");
        style_ = style != nullptr ? style : "";
        merge_across_ = static_cast<std::int32_t>(
            Number(attributes, "MergeAcross", 0, 0, kMaxColumns - column_, [&] {
              return "cell " + CellName(row_, column_) +
                     " (which may merge up to column XFD, the last column of a sheet)";
            }));
        // An empty cell counts for the used range only with a style of its own.
        if (!style_.empty() && style_ != "Default") grid_->SetStyled(row_, column_, row_, column_);
        break;
      }
      case Kind::kData: {
        if (parent != Kind::kCell) FailPlace(kind, parent);
        const char* type = Attribute(attributes, "Type");
        type_ = type != nullptr ? type : "String";
        in_data_ = true;
        text_.clear();
        break;
      }
      case Kind::kOther:  // inside Data: rich text (html:B, html:Font), whose text is the cell's
      case Kind::kWorksheet:
      case Kind::kComment:
        break;
    }
  }

  void EndInSheet() {
    if (open_.empty()) return;
    const Kind kind = open_.back();
    open_.pop_back();
    if (kind == Kind::kComment) {
      --in_comment_;
      return;
    }
    if (kind == Kind::kData) {
      in_data_ = false;
      if (type_ == "Error") {
        grid_->SetError(row_, column_, text_.substr(0, 40));
      } else {
        grid_->Set(row_, column_, CellText(), type_ == "Number" || type_ == "DateTime");
      }
    } else if (kind == Kind::kCell) {
      column_ += merge_across_;
    } else if (kind == Kind::kRow) {
      row_ += row_span_;
      if (first_rows_) {
        if (grid_->Error(1, 1) == nullptr) {
          first_cells_.push_back({worksheet_name(), grid_->Text(1, 1)});
          first_sheets_.push_back(static_cast<std::size_t>(worksheet_));
        }
        reading_ = false;  // the rest of the sheet is passed over
      }
    }
  }

  // The kind of a style's format, its parents' or the Default style's,
  // worked out once for each style.
  cell_text::NumberFormatKind KindOfStyle() {
    const auto known = kinds_.find(style_);
    if (known != kinds_.end()) return known->second;
    cell_text::NumberFormatKind kind = cell_text::NumberFormatKind::kNumber;
    bool found_format = false;
    std::string_view id = style_;
    for (int hop = 0; hop < kMaxStyleChain && !id.empty(); ++hop) {
      const auto found = survey_.styles.find(id);
      if (found == survey_.styles.end()) break;
      if (found->second.format) {
        kind = KindOfFormat(*found->second.format);
        found_format = true;
        break;
      }
      id = found->second.parent;
    }
    if (!found_format) {
      // The Default style's format applies to every cell without one of its own.
      const auto fallback = survey_.styles.find(std::string_view("Default"));
      if (fallback != survey_.styles.end() && fallback->second.format) {
        kind = KindOfFormat(*fallback->second.format);
      }
    }
    // Cells name only styles the file defines, or a few others: the cache
    // is no larger than the styles.
    if (kinds_.size() <= survey_.styles.size()) kinds_.emplace(style_, kind);
    return kind;
  }

  std::u16string CellText() {
    // The cell's place, made only for a description.
    const auto cell = [&] { return reading::CellPlace(where(), row_, column_); };
    std::u16string out;
    if (type_ == "String") return ToUtf16(text_);
    if (type_ == "Number") {
      std::string_view digits = text_;
      while (!digits.empty() && (digits.front() == ' ' || digits.front() == '+'))
        digits.remove_prefix(1);
      while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
      double value = 0;
      const auto [end, error] =
          std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        Fail(SpreadsheetFailure::kCorrupt,
             cell() + ": the number \"" + reading::Excerpt(text_) + "\" cannot be read");
      }
      if (!std::isfinite(value)) reading::FailUnlessFinite(value, cell());
      cell_text::AppendNumericCellText(value, KindOfStyle(), survey_.date1904, out);
      return out;
    }
    if (type_ == "DateTime") {
      const std::optional<double> serial = cell_text::IsoDateToSerial(text_, survey_.date1904);
      if (!serial) {
        Fail(SpreadsheetFailure::kCorrupt,
             cell() + ": the date \"" + reading::Excerpt(text_) + "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*serial, KindOfStyle(), survey_.date1904, out);
      return out;
    }
    if (type_ == "Boolean") {
      cell_text::AppendBooleanText(text_ == "1" || text_ == "true" || text_ == "TRUE", out);
      return out;
    }
    Fail(SpreadsheetFailure::kCorrupt,
         cell() + ": the data type \"" + reading::Excerpt(type_) + "\" is unknown");
  }

  std::string file_;
  Survey survey_;
  std::optional<std::size_t> target_;
  bool first_rows_ = false;
  std::vector<SheetFirstCell> first_cells_;
  std::vector<std::size_t> first_sheets_;
  xml::ExpatDriver* driver_ = nullptr;
  std::shared_ptr<TextGrid> grid_ = std::make_shared<TextGrid>();
  std::unordered_map<std::string, cell_text::NumberFormatKind> kinds_;
  std::int64_t depth_ = 0;
  std::int64_t sheet_depth_ = 0;  // the depth of the open Worksheet, 0 outside one
  std::int64_t worksheet_ = -1;
  std::int64_t read_sheet_ = -1;
  bool reading_ = false;
  bool late_survey_ = false;
  std::string style_;  // of the Style being read, then of the Cell
  bool in_active_ = false;
  std::string active_text_;
  std::vector<Kind> open_;  // the elements open inside the sheet being read
  int in_comment_ = 0;
  std::int32_t row_ = 0;
  std::int32_t row_span_ = 0;
  std::int32_t column_ = 0;
  std::int32_t merge_across_ = 0;
  std::string type_;
  bool in_data_ = false;
  std::string text_;
};

class XmlSpreadsheetWorkbook : public Workbook {
 public:
  XmlSpreadsheetWorkbook(std::string file, Survey survey, std::shared_ptr<TextGrid> grid)
      : file_(std::move(file)), survey_(std::move(survey)), grid_(std::move(grid)) {}

  std::unique_ptr<Worksheet> ActiveSheet() override {
    if (*closed_) {
      Fail(SpreadsheetFailure::kCallFailed,
           file_ + ": ActiveSheet was called after the workbook was closed");
    }
    if (survey_.sheet_names.empty()) {
      Fail(SpreadsheetFailure::kCorrupt, file_ + ": the workbook holds no worksheet");
    }
    if (survey_.active >= survey_.sheet_names.size()) {
      Fail(SpreadsheetFailure::kCorrupt,
           file_ + ": the active sheet is number " + std::to_string(survey_.active) +
               " (counted from 0), but the workbook has " +
               std::to_string(survey_.sheet_names.size()) + " sheets");
    }
    return std::make_unique<TextGridSheet>(grid_, survey_.sheet_names[survey_.active], file_,
                                           closed_);
  }

  // The first row of every sheet, in one more pass over the file.
  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    BookHandler first(file_, survey_, 0, /*first_rows=*/true);
    try {
      first.Read();
    } catch (const SpreadsheetError&) {
      return {};  // sheets that do not read say nothing of their titles
    }
    std::vector<SheetFirstCell> cells;
    for (std::size_t i = 0; i < first.first_cells().size() && cells.size() < kMaxSheetsLooked;
         ++i) {
      if (first.first_sheets()[i] != survey_.active) {
        cells.push_back(std::move(first.first_cells()[i]));
      }
    }
    return cells;
  }

  void Close() override {
    if (*closed_) Fail(SpreadsheetFailure::kCallFailed, file_ + ": Close was called twice");
    *closed_ = true;
  }

 private:
  std::string file_;
  Survey survey_;
  std::shared_ptr<TextGrid> grid_;
  // Shared, so the flag lives on in worksheets that outlast the workbook.
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

}  // namespace

// A cheap test on the first bytes of a file: after a byte order mark and white space there must be
// a '<', and the namespace must occur somewhere in head. Head must therefore reach as far as the
// root's namespace declaration. Whether the root really is a Workbook is settled in SurveyHandler.
bool LooksLikeXmlSpreadsheet(std::string_view head) {
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);
  const std::size_t start = head.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && head.substr(start, 1) == "<" &&
         head.find(kSpreadsheetNs) != std::string_view::npos;
}

namespace {

// The encoding the XML declaration at the start of `head` names, or "".
std::string DeclaredEncoding(std::string_view head) {
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);
  if (head.rfind("<?xml", 0) != 0) return {};
  head = head.substr(0, head.find("?>"));
  const std::size_t at = head.find("encoding");
  if (at == std::string_view::npos) return {};
  std::string_view rest = head.substr(at + 8);
  const std::size_t quote = rest.find_first_of("\"'");
  if (quote == std::string_view::npos) return {};
  const char mark = rest[quote];
  rest.remove_prefix(quote + 1);
  return std::string(rest.substr(0, std::min<std::size_t>(rest.find(mark), 40)));
}

// Refuses a file saved as UTF-16, or whose XML declaration names an
// encoding other than UTF-8: the reader takes the bytes as UTF-8, as Excel
// writes them.
void RefuseOtherEncodings(const std::string& path) {
  platform::InputFile file;
  if (!file.Open(path)) return;  // the parse says why
  char head[256];
  const std::int64_t n = file.Read(head, sizeof head);
  if (n <= 0) return;
  const auto byte = [&](int i) { return static_cast<unsigned char>(head[i]); };
  if (n >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
                 byte(0) == 0 || byte(1) == 0)) {
    Fail(SpreadsheetFailure::kUnsupported,
         path +
             ": an XML Spreadsheet 2003 saved as UTF-16 text, which this reader does not read "
             "(Excel saves it as UTF-8)");
  }
  std::string encoding = DeclaredEncoding(std::string_view(head, static_cast<std::size_t>(n)));
  std::string lower = encoding;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower == "utf-8" || lower == "utf8") return;
  Fail(SpreadsheetFailure::kUnsupported,
       path + ": the XML declares its text encoded as \"" + reading::Excerpt(encoding) +
           "\"; this reader reads XML Spreadsheets saved as UTF-8, as Excel saves them");
}

}  // namespace

std::unique_ptr<Workbook> OpenXmlSpreadsheet(const std::string& path) {
  RefuseOtherEncodings(path);
  BookHandler book(path, Survey{}, std::nullopt);
  book.Read();
  const std::size_t active = book.survey().active;
  const bool active_read = book.read_sheet() == static_cast<std::int64_t>(active);
  if (active < book.survey().sheet_names.size() && (!active_read || book.late_survey())) {
    // The active sheet, or styles, were named after that sheet: its cells once more.
    BookHandler again(path, book.take_survey(), active);
    again.Read();
    return std::make_unique<XmlSpreadsheetWorkbook>(path, again.take_survey(), again.grid());
  }
  return std::make_unique<XmlSpreadsheetWorkbook>(path, book.take_survey(), book.grid());
}

}  // namespace tuvo::xmlss
