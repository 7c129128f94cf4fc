/*
 * Turns the XML events of a worksheet part into rows of raw cell records and a count of the used
 * range. NextRow lets the parser run until EndRow has a row with values and pauses it;
 * ScanUsedRows runs it to the end with a scratch row. Within a row, StartCell resets the cell's
 * state, the child elements append their text to the row's buffers, and EndCell picks the kind
 * from what was gathered, counts the cell and, when values are wanted, stores it. Cells carry
 * offsets into those buffers, so the order of appending and cutting matters.
 */
#include "spreadsheet/xlsx/sheet_stream.h"

#include "spreadsheet/xlsx/cell_reference.h"
#include "spreadsheet/xlsx/read_ahead.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/workbook_part.h"
#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xml/xml_scanner.h"
#include "spreadsheet/xml/xml_stream.h"
#include "spreadsheet/zip/part_inflater.h"
#include "threads/thread_policy.h"

namespace tuvo::xlsx {
namespace {

// Element depths inside a worksheet part.
constexpr int kSheetDataDepth = 1;
constexpr int kRowDepth = 2;
constexpr int kCellDepth = 3;
constexpr int kCellChildDepth = 4;

// The s attribute as an index into the cell formats; 0 when absent or not an
// unsigned 32-bit decimal number.
std::uint32_t ParseStyleIndex(std::string_view text) {
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is:
    // 4294967295 is kept, 4294967296 gives 0.
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::string DescribeReference(ReferenceStatus status, std::string_view what,
                              std::string_view text) {
  std::string s(what);
  s += " \"";
  s += Excerpt(text);
  s += "\" ";
  s += status == ReferenceStatus::kBeyondSheet ? "lies beyond the last cell of a sheet, XFD1048576"
                                               : "is not a valid reference";
  return s;
}

}  // namespace

SheetStream::SheetStream(const SheetSource& source, Mode mode, ReadPath path)
    : source_(source),
      mode_(mode),
      where_(SheetPartPrefix(source_.package->file_name(), source_.sheet_name, source_.part)) {
  const zip::InflateLimits limits = source_.limits.For(source_.limits.max_sheet_bytes);
  auto& handler = static_cast<xml::XmlHandler&>(*this);
  inline_item_.set_limit(kMaxItemLength);
  // Counting has no caller's row to fill. In the other mode NextRow sets row_, so it has to be
  // called before anything is parsed.
  if (mode_ == Mode::kUsedRows) row_ = &scratch_;
  if (path == ReadPath::kReference) {
    auto reader = source_.package->OpenPart(source_.part, limits);
    reader->set_where(where_);
    xml_ = std::make_unique<xml::XmlStream>(*reader, handler, xml::kLargePartMarkup);
    // Moving the pointer leaves the reader where it is, so the reference given to the parser above
    // stays valid as long as bytes_ holds it.
    bytes_ = std::move(reader);
    return;
  }
  std::size_t window = xml::XmlScanner::kWindow;
  if (auto inflater = zip::PartInflater::Open(*source_.package, source_.part, limits)) {
    window = xml::XmlScanner::WindowFor(inflater->size());
    if (inflater->size() >= CurrentThreadPolicy().inflate_ahead_from_bytes) {
      bytes_ = std::make_unique<ReadAhead>(std::move(inflater));
      reads_ahead_ = true;
    } else {
      bytes_ = std::move(inflater);
    }
  } else {
    // A part the inflater does not take is read by libzip, whose failures
    // name the sheet as on the reference path.
    auto reader = source_.package->OpenPart(source_.part, limits);
    reader->set_where(where_);
    bytes_ = std::move(reader);
  }
  xml_ = std::make_unique<xml::XmlScanner>(*bytes_, handler, window);
  inline_item_.set_fast_path_limit(kFastPathItemBytes);
}

SheetStream::~SheetStream() = default;

void SheetStream::FailSheet(const std::string& cause) const {
  Fail(SpreadsheetFailure::kCorrupt, where_ + cause);
}

// The parser writes into `row` directly, and rows without values are passed over, as EndRow pauses
// only for a row that has some.
bool SheetStream::NextRow(SheetRow& row) {
  row_ = &row;
  row_ready_ = false;
  while (xml_->Run()) {
    if (row_ready_) return true;
  }
  // Not a plain false: if the run that reaches the end also completes a row, that row is still
  // handed over.
  return row_ready_;
}

UsedRows SheetStream::ScanUsedRows() {
  while (xml_->Run()) {
  }
  return used_;
}

void SheetStream::CheckRowSize() {
  // A UTF-16 unit counts as two bytes: 10 raw bytes and 5 units make 20. A row exactly at the
  // limit passes.
  if (row_->raw().size() + row_->text().size() * 2 > kMaxRowTextBytes) {
    Fail(SpreadsheetFailure::kTooLarge,
         SheetPrefix(source_.package->file_name(), source_.sheet_name) + "row " +
             std::to_string(row_number_) + " holds more than " + std::to_string(kMaxRowTextBytes) +
             " bytes of cell text");
  }
}

void SheetStream::StartRoot(xml::Ns ns, std::string_view local) {
  if (ns == xml::Ns::kMain && local == "worksheet") return;
  if (local == "chartsheet" || local == "dialogsheet" || local == "macrosheet") {
    Fail(SpreadsheetFailure::kNotAWorksheet,
         SheetPrefix(source_.package->file_name(), source_.sheet_name) + "the sheet is a " +
             std::string(local) + ", not a worksheet");
  }
  FailSheet("the root element is <" + Excerpt(local) + ">, expected <worksheet>");
}

void SheetStream::StartElement(xml::Ns ns, std::string_view local,
                               const xml::XmlAttributes& attributes) {
  const int depth = depth_++;
  if (depth == 0) return StartRoot(ns, local);
  // Comes before the namespace test, so the builder sees every element inside the inline string
  // and its calls stay paired with those in EndElement.
  if (in_inline_) return inline_item_.StartElement(ns, local, attributes);
  if (ns != xml::Ns::kMain) return;
  switch (depth) {
    case kSheetDataDepth:
      // Set anew by each main-namespace child of the root, so a row element under another of them
      // is ignored.
      in_sheet_data_ = local == "sheetData";
      break;
    case kRowDepth:
      if (in_sheet_data_ && local == "row") StartRow(attributes);
      break;
    case kCellDepth:
      if (in_row_ && local == "c") StartCell(attributes);
      break;
    case kCellChildDepth:
      if (!in_cell_) break;
      if (local == "v") {
        in_formula_ = false;
        has_value_ = true;
        in_value_ = true;
        value_has_text_ = false;
        value_preserve_ = attributes.PreservesSpace();
        value_begin_ = static_cast<std::uint32_t>(row_->raw().size());
      } else if (local == "f") {
        has_formula_ = true;
        // The text of an ordinary or shared formula, for computing it when
        // no result follows (sheet_row.h); an array formula's is not kept.
        const std::string_view t = attributes.FindView("t");
        in_formula_ =
            mode_ == Mode::kValues && (t.data() == nullptr || t == "normal" || t == "shared");
        formula_begin_ = static_cast<std::uint32_t>(row_->raw().size());
        formula_length_ = 0;
        if (in_formula_ && t == "shared") {
          const std::string_view si = attributes.FindView("si");
          // For si 3 and the text A1+1 the bytes are mark, 3, mark, A1+1. A later cell without
          // text still keeps mark, 3, mark, so its length is 3 and it can be told from an array
          // formula's 0.
          row_->raw() += kSharedFormulaMark;
          row_->raw().append(si.substr(0, 16));
          row_->raw() += kSharedFormulaMark;
        }
      } else if (local == "is") {
        has_inline_ = true;
        in_inline_ = true;
        // When only counting, the text goes to a buffer emptied for each inline string, so it does
        // not pile up over the row.
        std::u16string* out = mode_ == Mode::kValues ? &row_->text() : &count_text_;
        count_text_.clear();
        inline_begin_ = static_cast<std::uint32_t>(out->size());
        inline_item_.Begin(attributes, out);
      }
      break;
    default:
      break;
  }
}

void SheetStream::EndElement(xml::Ns, std::string_view) {
  const int depth = --depth_;
  if (in_inline_) {
    // The close of the inline string itself; deeper ones belong to the builder, which never saw
    // the start of this one as a StartElement.
    if (depth == kCellChildDepth) {
      in_inline_ = false;
      if (mode_ == Mode::kValues) CheckRowSize();
    } else {
      inline_item_.EndElement();
    }
    return;
  }
  // The element's name is not looked at: a flag is set only by a matching start, so an unrelated
  // element closing at the same depth finds it false.
  switch (depth) {
    case kSheetDataDepth:
      in_sheet_data_ = false;
      break;
    case kRowDepth:
      if (in_row_) EndRow();
      break;
    case kCellDepth:
      if (in_cell_) EndCell();
      break;
    case kCellChildDepth:
      if (in_value_) {
        in_value_ = false;
        if (mode_ == Mode::kValues) CheckRowSize();
      }
      if (in_formula_) {
        in_formula_ = false;
        formula_length_ = static_cast<std::uint32_t>(row_->raw().size()) - formula_begin_;
        CheckRowSize();
      }
      break;
    default:
      break;
  }
}

// Appends, as one element's text may arrive in several pieces. Counting needs to know only that a
// value had text, so it keeps none of it.
void SheetStream::Text(std::string_view text) {
  if (in_formula_) {
    row_->raw().append(text);
  } else if (in_value_) {
    value_has_text_ = true;
    if (mode_ == Mode::kValues) row_->raw().append(text);
  } else if (in_inline_) {
    inline_item_.Text(text);
  }
}

void SheetStream::StartRow(const xml::XmlAttributes& attributes) {
  // The number when r is absent. After row 7 that is 8; a written 9 is taken as it is, and a
  // written 7 fails the order check below.
  std::int32_t number = previous_row_ + 1;
  row_numbered_ = false;
  if (const std::string_view r = attributes.FindView("r"); r.data() != nullptr) {
    const ReferenceStatus status = ParseRowNumber(r, number);
    if (status != ReferenceStatus::kOk) FailSheet(DescribeReference(status, "row number", r));
    row_numbered_ = true;
  } else if (previous_row_ >= kMaxRows) {
    FailSheet("a row without a number follows row 1048576, the last row of a sheet");
  }
  if (number <= previous_row_) {
    FailSheet("row " + std::to_string(number) + " comes after row " +
              std::to_string(previous_row_) + "; rows must be in ascending order");
  }
  in_row_ = true;
  row_number_ = number;
  row_has_cells_ = false;
  previous_column_ = 0;
  row_->Reset(number);
  row_used_ = IsXmlTrue(attributes.Find("customFormat")) &&
              CellStyles::IsOwnStyle(ParseStyleIndex(attributes.FindView("s")));
}

void SheetStream::EndRow() {
  in_row_ = false;
  // Taken from row_number_ at the end, because the first cell may have changed it since StartRow.
  previous_row_ = row_number_;
  if (row_used_) used_.AddFormattedRow(row_number_);
  if (mode_ == Mode::kValues && row_->has_values()) {
    row_ready_ = true;
    xml_->Pause();
  }
}

void SheetStream::ValueCell(xml::Ns ns, const xml::XmlAttributes& attributes,
                            std::string_view text) {
  // The cell is not counted in depth_, which therefore already equals the depth it would have:
  // worksheet, sheetData and row are open, making 3.
  if (depth_ != kCellDepth || !in_row_ || in_inline_ || ns != xml::Ns::kMain) {
    xml::XmlHandler::ValueCell(ns, attributes, text);
    return;
  }
  // What StartElement, Text and EndElement do for <c><v>text</v></c> in a row.
  StartCell(attributes);
  has_value_ = true;
  value_has_text_ = !text.empty();
  value_preserve_ = false;  // <v> has no xml:space
  value_begin_ = static_cast<std::uint32_t>(row_->raw().size());
  if (mode_ == Mode::kValues) {
    row_->raw().append(text);
    CheckRowSize();
  }
  EndCell();
}

void SheetStream::StartCell(const xml::XmlAttributes& attributes) {
  // r, s and t in one pass (the first of each, as Find gives).
  std::string_view r;
  std::string_view s;
  std::string_view t;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const xml::XmlAttribute& a = attributes[i];
    if (a.ns != xml::Ns::kNone || a.local.size() != 1) continue;
    std::string_view* slot = a.local[0] == 'r'   ? &r
                             : a.local[0] == 's' ? &s
                             : a.local[0] == 't' ? &t
                                                 : nullptr;
    if (slot != nullptr && slot->data() == nullptr) *slot = std::string_view(a.value, a.size);
  }
  // The column when r is absent: after C, which is 3, the cell takes 4, or D. A parsed reference
  // replaces it.
  std::int32_t column = previous_column_ + 1;
  if (r.data() != nullptr) {
    std::int32_t row = 0;
    const ReferenceStatus status = ParseCellReference(r, row, column);
    if (status != ReferenceStatus::kOk) FailSheet(DescribeReference(status, "cell reference", r));
    // After row 4 an unnumbered row is first taken as 5. A first cell B9 makes it row 9; a B4
    // there fails, as does a C10 later in the row.
    if (row != row_number_) {
      // A row without a number takes the number of its first cell.
      if (!row_numbered_ && !row_has_cells_ && row > previous_row_) {
        row_number_ = row;
        row_->set_number(row);
      } else {
        FailSheet("cell " + std::string(r) + " is written inside row " +
                  std::to_string(row_number_));
      }
    }
  } else if (column > kMaxColumns) {
    FailSheet("a cell without a reference follows the last column of row " +
              std::to_string(row_number_) + ", XFD");
  }
  row_has_cells_ = true;
  in_cell_ = true;
  column_ = column;
  previous_column_ = column;
  xf_ = ParseStyleIndex(s);
  has_formula_ = false;
  in_formula_ = false;
  formula_length_ = 0;
  has_value_ = false;
  value_has_text_ = false;
  has_inline_ = false;
  type_ = ValueType::kNumber;
  if (const std::string_view type = t; type.data() != nullptr) {
    // Stands unless a type below matches. The excerpt is kept for EndCell, which is not given the
    // attributes.
    type_ = ValueType::kUnknown;
    if (type.size() == 1) {
      switch (type[0]) {
        case 'n':
          type_ = ValueType::kNumber;
          break;
        case 's':
          type_ = ValueType::kShared;
          break;
        case 'b':
          type_ = ValueType::kBoolean;
          break;
        case 'e':
          type_ = ValueType::kError;
          break;
        case 'd':
          type_ = ValueType::kIsoDate;
          break;
        default:
          break;
      }
    } else if (type == "str") {
      type_ = ValueType::kFormulaString;
    } else if (type == "inlineStr") {
      type_ = ValueType::kInline;
    }
    if (type_ == ValueType::kUnknown) unknown_type_ = Excerpt(type);
  }
}

// Inline text wins over a stored value, and a value over a formula without one. A cell with none
// of them stays kEmpty but is still passed to the count, as its style may matter.
void SheetStream::EndCell() {
  in_cell_ = false;
  CellRecord cell;
  cell.xf = xf_;
  const bool values = mode_ == Mode::kValues;
  if (formula_length_ > 0 && has_value_ && value_has_text_) {
    // A formula with a stored result needs no text: only the result is kept.
    row_->raw().erase(formula_begin_, formula_length_);
    // The value moved down with the erase: a formula at 10 of 5 bytes and a value at 15 leave the
    // value at 10.
    value_begin_ -= formula_length_;
    formula_length_ = 0;
  }
  const auto raw_end = static_cast<std::uint32_t>(row_->raw().size());
  if (has_inline_) {
    if (inline_item_.overflowed()) {
      cell.kind = CellKind::kTooLong;
    } else {
      cell.kind = CellKind::kString;
      cell.begin = inline_begin_;
      cell.length = static_cast<std::uint32_t>(row_->text().size()) - inline_begin_;
      if (!values) cell.length = 0;
    }
  } else if (has_value_ && (value_has_text_ || type_ == ValueType::kFormulaString ||
                            type_ == ValueType::kInline)) {
    // An empty v gives an empty string for str and inlineStr; for the other types it is no value,
    // and the cell falls to the formula branch or stays empty.
    cell.begin = value_begin_;
    cell.length = raw_end - value_begin_;
    switch (type_) {
      case ValueType::kNumber:
        cell.kind = CellKind::kNumber;
        break;
      case ValueType::kShared:
        cell.kind = CellKind::kSharedString;
        break;
      case ValueType::kBoolean:
        cell.kind = CellKind::kBoolean;
        break;
      case ValueType::kError:
        cell.kind = CellKind::kError;
        break;
      case ValueType::kIsoDate:
        cell.kind = CellKind::kIsoDate;
        break;
      case ValueType::kFormulaString:
      case ValueType::kInline: {
        cell.kind = CellKind::kString;
        if (values) {
          // The stored text becomes decoded text; the raw bytes are dropped.
          std::u16string& text = row_->text();
          const auto text_begin = static_cast<std::uint32_t>(text.size());
          // Decodes before the resize below drops the bytes being read; begin and length then
          // refer to text instead of raw.
          AppendElementText(row_->Raw(cell), value_preserve_, false, text);
          row_->raw().resize(value_begin_);
          cell.begin = text_begin;
          cell.length = static_cast<std::uint32_t>(text.size()) - text_begin;
          CheckRowSize();
        }
        break;
      }
      case ValueType::kUnknown: {
        cell.kind = CellKind::kUnknownType;
        if (values) {
          row_->raw().resize(value_begin_);
          row_->raw().append(unknown_type_);
          cell.length = static_cast<std::uint32_t>(row_->raw().size()) - value_begin_;
        }
        break;
      }
    }
  } else if (has_formula_) {
    cell.kind = CellKind::kNoCachedValue;
    cell.begin = formula_begin_;
    cell.length = formula_length_;  // 0 when its text was not kept
  }
  used_.AddCell(row_number_, column_, cell.kind != CellKind::kEmpty, CellStyles::IsOwnStyle(xf_));
  if (values) {
    // A second cell in the same column replaces the first unless it is empty, which Set ignores.
    row_->Set(column_, cell);
  }
}

}  // namespace tuvo::xlsx
