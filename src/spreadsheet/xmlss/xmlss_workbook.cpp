#include "spreadsheet/xmlss/xmlss_workbook.h"

#include <expat.h>

#include <charconv>
#include <cstring>
#include <map>
#include <optional>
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

namespace tuvo::xmlss {
namespace {

constexpr std::string_view kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kExcelNs = "urn:schemas-microsoft-com:office:excel";
constexpr int kMaxStyleChain = 16;

using reading::Fail;

using Name = xlsx::ExpatName;

Name Split(const char* name) { return xlsx::SplitExpatName(name); }

// The value of the attribute `local` (in any namespace or none), or nullptr.
const char* Attribute(const char** attributes, std::string_view local) {
  return xlsx::FindExpatAttribute(attributes, {}, local);
}

struct Style {
  std::string parent;
  std::optional<std::string> format;  // NumberFormat ss:Format, when the style has one
};

// What the first pass finds: the styles, the sheets' names, the active sheet.
struct Survey {
  std::map<std::string, Style, std::less<>> styles;
  std::vector<std::string> sheet_names;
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

// The file at `path` as a stream of bytes for the parser.
class FileBytes final : public xlsx::ByteSource {
 public:
  explicit FileBytes(const std::string& path) : path_(path) {
    if (!file_.Open(path_)) {
      Fail(SpreadsheetFailure::kCannotOpen,
           path_ + ": cannot open the file: " + file_.error().text);
    }
  }
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::int64_t got = file_.Read(buffer, capacity);
    if (got < 0) Fail(SpreadsheetFailure::kCannotOpen, path_ + ": cannot read the file");
    return static_cast<std::size_t>(got);
  }

 private:
  const std::string& path_;
  platform::InputFile file_;
};

// Reads the file at `path` through expat (xml/expat_driver.h), with
// `handler` as user data and its three callbacks.
class Parser {
 public:
  Parser(const std::string& path, void* handler, XML_StartElementHandler start,
         XML_EndElementHandler end, XML_CharacterDataHandler text)
      : path_(path),
        driver_(
            path + ": ", [=](const char* name, const char** a) { start(handler, name, a); },
            [=](const char* name) { end(handler, name); },
            [=](std::string_view t) { text(handler, t.data(), static_cast<int>(t.size())); }) {}

  // Parses the whole file; a handler stops it by raising through Stop().
  void Run() {
    FileBytes file(path_);
    driver_.ParseAll(file);
  }

  // Stops the parse with the exception being handled.
  void Stop() { driver_.Stop(); }

 private:
  std::string path_;
  xlsx::ExpatDriver driver_;
};

// The handlers reach the parser through their own `parser` member.
struct Handler {
  Parser* parser = nullptr;
  std::string file;
};

class SurveyHandler : public Handler {
 public:
  Survey survey;

  static void OnStart(void* data, const char* name, const char** attributes) {
    auto& self = *static_cast<SurveyHandler*>(data);
    const Name n = Split(name);
    ++self.depth_;
    if (self.depth_ == 1 && (n.ns != kSpreadsheetNs || n.local != "Workbook")) {
      try {
        Fail(SpreadsheetFailure::kNotAWorkbook,
             self.file + ": an XML file whose root is not an XML Spreadsheet 2003 Workbook");
      } catch (const SpreadsheetError&) {
        self.parser->Stop();
      }
      return;
    }
    if (n.ns == kSpreadsheetNs && n.local == "Worksheet") {
      const char* sheet_name = Attribute(attributes, "Name");
      self.survey.sheet_names.emplace_back(sheet_name != nullptr ? sheet_name : "");
    } else if (n.ns == kSpreadsheetNs && n.local == "Style") {
      const char* id = Attribute(attributes, "ID");
      const char* parent = Attribute(attributes, "Parent");
      self.style_ = id != nullptr ? id : "";
      self.survey.styles[self.style_].parent = parent != nullptr ? parent : "";
    } else if (n.ns == kSpreadsheetNs && n.local == "NumberFormat" && !self.style_.empty()) {
      const char* format = Attribute(attributes, "Format");
      self.survey.styles[self.style_].format = format != nullptr ? format : "General";
    } else if (n.ns == kExcelNs && n.local == "ActiveSheet") {
      self.in_active_ = true;
      self.text_.clear();
    } else if (n.ns == kExcelNs && n.local == "Date1904") {
      self.survey.date1904 = true;
    }
  }

  static void OnEnd(void* data, const char* name) {
    auto& self = *static_cast<SurveyHandler*>(data);
    --self.depth_;
    const Name n = Split(name);
    if (n.ns == kSpreadsheetNs && n.local == "Style") {
      self.style_.clear();
    } else if (n.ns == kExcelNs && n.local == "ActiveSheet") {
      self.in_active_ = false;
      std::size_t index = 0;
      const auto [end, error] =
          std::from_chars(self.text_.data(), self.text_.data() + self.text_.size(), index);
      if (error == std::errc() && end == self.text_.data() + self.text_.size()) {
        self.survey.active = index;
      }
    }
  }

  static void OnText(void* data, const char* text, int length) {
    auto& self = *static_cast<SurveyHandler*>(data);
    if (self.in_active_ && self.text_.size() < 32)
      self.text_.append(text, static_cast<std::size_t>(length));
  }

 private:
  int depth_ = 0;
  std::string style_;
  bool in_active_ = false;
  std::string text_;
};

class CellHandler : public Handler {
 public:
  // `first_rows`: the first row of every sheet is read instead of `sheet`,
  // into first_cells.
  CellHandler(const Survey& survey, std::size_t sheet, bool first_rows = false)
      : survey_(survey), sheet_(sheet), first_rows_(first_rows) {}
  std::vector<SheetFirstCell> first_cells;
  std::vector<std::size_t> first_sheets;  // the index of each of first_cells' sheets
  std::shared_ptr<TextGrid> grid = std::make_shared<TextGrid>();

  static void OnStart(void* data, const char* name, const char** attributes) {
    auto& self = *static_cast<CellHandler*>(data);
    try {
      self.Start(Split(name), attributes);
    } catch (const SpreadsheetError&) {
      self.parser->Stop();
    }
  }
  static void OnEnd(void* data, const char* name) {
    auto& self = *static_cast<CellHandler*>(data);
    try {
      self.End(Split(name));
    } catch (const SpreadsheetError&) {
      self.parser->Stop();
    }
  }
  static void OnText(void* data, const char* text, int length) {
    auto& self = *static_cast<CellHandler*>(data);
    if (self.in_data_) self.text_.append(text, static_cast<std::size_t>(length));
  }

 private:
  std::int32_t Index(const char** attributes, const char* local, std::int32_t next,
                     std::int32_t limit, const char* what) const {
    const char* value = Attribute(attributes, local);
    if (value == nullptr) return next;
    std::int64_t index = 0;
    const std::string_view text(value);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc() || end != text.data() + text.size() || index < next || index > limit) {
      Fail(SpreadsheetFailure::kCorrupt,
           where() + ": a " + what + " has the index \"" + std::string(text) + "\", where " +
               std::to_string(next) + " to " + std::to_string(limit) + " was expected");
    }
    return static_cast<std::int32_t>(index);
  }

  std::string where() const { return reading::SheetPlace(file, survey_.sheet_names[sheet_]); }

  void Start(const Name& n, const char** attributes) {
    if (n.ns != kSpreadsheetNs) return;
    if (n.local == "Worksheet") {
      ++worksheet_;
      in_sheet_ = worksheet_ == static_cast<std::int64_t>(sheet_);
      if (first_rows_ && static_cast<std::size_t>(worksheet_) < survey_.sheet_names.size()) {
        sheet_ = static_cast<std::size_t>(worksheet_);
        grid = std::make_shared<TextGrid>();
        in_sheet_ = true;
      }
      row_ = 0;
      return;
    }
    if (!in_sheet_) return;
    if (n.local == "Row") {
      row_ = Index(attributes, "Index", row_ + 1, kMaxRows, "row");
      const char* span = Attribute(attributes, "Span");
      row_span_ = span != nullptr ? std::atoi(span) : 0;
      column_ = 0;
    } else if (n.local == "Cell") {
      column_ = Index(attributes, "Index", column_ + 1, kMaxColumns, "cell");
      const char* style = Attribute(attributes, "StyleID");
      style_ = style != nullptr ? style : "";
      const char* merge = Attribute(attributes, "MergeAcross");
      merge_across_ = merge != nullptr ? std::atoi(merge) : 0;
      // An empty cell counts for the used range only with a style of its own.
      if (!style_.empty() && style_ != "Default") grid->SetStyled(row_, column_, row_, column_);
    } else if (n.local == "Data") {
      const char* type = Attribute(attributes, "Type");
      type_ = type != nullptr ? type : "String";
      in_data_ = true;
      text_.clear();
    }
  }

  void End(const Name& n) {
    if (n.ns != kSpreadsheetNs) return;
    if (n.local == "Worksheet") {
      in_sheet_ = false;
    } else if (!in_sheet_) {
      return;
    } else if (n.local == "Data") {
      in_data_ = false;
      if (type_ == "Error") {
        grid->SetError(row_, column_, text_.substr(0, 40));
      } else {
        grid->Set(row_, column_, CellText(), type_ == "Number" || type_ == "DateTime");
      }
    } else if (n.local == "Cell") {
      if (merge_across_ > 0 && merge_across_ < kMaxColumns) column_ += merge_across_;
    } else if (n.local == "Row") {
      if (row_span_ > 0 && row_span_ < kMaxRows) row_ += row_span_;
      if (first_rows_) {
        if (grid->Error(1, 1) == nullptr) {
          first_cells.push_back({survey_.sheet_names[sheet_], grid->Text(1, 1)});
          first_sheets.push_back(sheet_);
        }
        in_sheet_ = false;  // the rest of the sheet is passed over
      }
    }
  }

  cell_text::NumberFormatKind KindOfStyle() const {
    std::string_view id = style_;
    for (int hop = 0; hop < kMaxStyleChain && !id.empty(); ++hop) {
      const auto found = survey_.styles.find(id);
      if (found == survey_.styles.end()) break;
      if (found->second.format) return KindOfFormat(*found->second.format);
      id = found->second.parent;
    }
    // The Default style's format applies to every cell without one of its own.
    const auto fallback = survey_.styles.find(std::string_view("Default"));
    if (fallback != survey_.styles.end() && fallback->second.format) {
      return KindOfFormat(*fallback->second.format);
    }
    return cell_text::NumberFormatKind::kNumber;
  }

  std::u16string CellText() const {
    const std::string cell = reading::CellPlace(where(), row_, column_);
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
             cell + ": the number \"" + text_.substr(0, 40) + "\" cannot be read");
      }
      cell_text::AppendNumericCellText(value, KindOfStyle(), survey_.date1904, out);
      return out;
    }
    if (type_ == "DateTime") {
      const std::optional<double> serial = cell_text::IsoDateToSerial(text_, survey_.date1904);
      if (!serial) {
        Fail(SpreadsheetFailure::kCorrupt,
             cell + ": the date \"" + text_.substr(0, 40) + "\" cannot be read");
      }
      cell_text::AppendNumericCellText(*serial, KindOfStyle(), survey_.date1904, out);
      return out;
    }
    if (type_ == "Boolean") {
      cell_text::AppendBooleanText(text_ == "1" || text_ == "true" || text_ == "TRUE", out);
      return out;
    }
    Fail(SpreadsheetFailure::kCorrupt,
         cell + ": the data type \"" + type_.substr(0, 40) + "\" is unknown");
  }

  const Survey& survey_;
  std::size_t sheet_;
  bool first_rows_ = false;
  std::int64_t worksheet_ = -1;
  bool in_sheet_ = false;
  std::int32_t row_ = 0;
  std::int32_t row_span_ = 0;
  std::int32_t column_ = 0;
  std::int32_t merge_across_ = 0;
  std::string style_;
  std::string type_;
  bool in_data_ = false;
  std::string text_;
};

class XmlSpreadsheetWorkbook : public Workbook {
 public:
  XmlSpreadsheetWorkbook(std::string file, Survey survey)
      : file_(std::move(file)), survey_(std::move(survey)) {}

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
    CellHandler cells(survey_, survey_.active);
    cells.file = file_;
    Parser parser(file_, &cells, &CellHandler::OnStart, &CellHandler::OnEnd, &CellHandler::OnText);
    cells.parser = &parser;
    parser.Run();
    return std::make_unique<TextGridSheet>(cells.grid, survey_.sheet_names[survey_.active], file_,
                                           closed_);
  }

  // Each other sheet's first row alone: the file is read up to it.
  // The first row of every sheet, in one more pass over the file.
  std::vector<SheetFirstCell> OtherSheetsFirstCells() override {
    CellHandler first(survey_, 0, true);
    first.file = file_;
    Parser parser(file_, &first, &CellHandler::OnStart, &CellHandler::OnEnd, &CellHandler::OnText);
    first.parser = &parser;
    try {
      parser.Run();
    } catch (const SpreadsheetError&) {
      return {};  // sheets that do not read say nothing of their titles
    }
    std::vector<SheetFirstCell> cells;
    for (std::size_t i = 0; i < first.first_cells.size() && cells.size() < kMaxSheetsLooked; ++i) {
      if (first.first_sheets[i] != survey_.active) cells.push_back(std::move(first.first_cells[i]));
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
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
};

}  // namespace

bool LooksLikeXmlSpreadsheet(std::string_view head) {
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.remove_prefix(3);
  const std::size_t start = head.find_first_not_of(" \t\r\n");
  return start != std::string_view::npos && head.substr(start, 1) == "<" &&
         head.find(kSpreadsheetNs) != std::string_view::npos;
}

std::unique_ptr<Workbook> OpenXmlSpreadsheet(const std::string& path) {
  SurveyHandler survey;
  survey.file = path;
  Parser parser(path, &survey, &SurveyHandler::OnStart, &SurveyHandler::OnEnd,
                &SurveyHandler::OnText);
  survey.parser = &parser;
  parser.Run();
  return std::make_unique<XmlSpreadsheetWorkbook>(path, std::move(survey.survey));
}

}  // namespace tuvo::xmlss
