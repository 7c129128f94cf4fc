// A worksheet part read as a stream of rows, parsed while it inflates. Only
// the current row is held; the row numbers a file claims allocate nothing.
//
// Two uses: pulling the rows that hold values, one at a time (NextRow), and
// a pass over the whole part that finds the rows of the used range
// (ScanUsedRows), which stores no values at all.
//
// On the fast path the part is inflated by PartInflater (on a thread of its
// own when it is large) and parsed by XmlScanner; anything they do not accept
// raises FastPathFailure, and the caller reads the part again on the
// reference path (ReadFastOrReference, fast_path.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "spreadsheet/reading/used_range.h"
#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/sheet_row.h"
#include "spreadsheet/xlsx/styles_part.h"
#include "spreadsheet/xlsx/text_item.h"
#include "spreadsheet/xml/xml_handler.h"
#include "spreadsheet/zip/byte_source.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

// Where a sheet lives and what names it in descriptions.
struct SheetSource {
  const zip::ZipPackage* package = nullptr;
  std::string part;
  std::string sheet_name;
  const CellStyles* styles = nullptr;
  zip::PackageLimits limits;
};

// The used range (reading/used_range.h) as this stream finds it.
using UsedRows = UsedRange;

// The most text one row may hold, in bytes of stored values.
inline constexpr std::size_t kMaxRowTextBytes = 64u << 20;

class SheetStream : private xml::XmlHandler {
 public:
  enum class Mode { kValues, kUsedRows };
  SheetStream(const SheetSource& source, Mode mode, ReadPath path = ReadPath::kReference);
  ~SheetStream() override;

  // Reads the next row holding at least one value into `row`. Returns false at
  // the end of the sheet. Raises SpreadsheetError for a broken sheet (XML,
  // references, row order, limits); a cell's own problem is kept in its record.
  bool NextRow(SheetRow& row);

  // Reads the whole part and returns the rows of its used range: rows with a
  // cell holding a value, a formula or a style of its own, and rows with row
  // formatting.
  UsedRows ScanUsedRows();

  // The used rows of the part read so far; the whole used range once NextRow
  // has returned false (both modes keep it).
  const UsedRows& used() const { return used_; }

  // True when the part is large enough to be inflated on a thread of its own.
  bool reads_ahead() const { return reads_ahead_; }

 private:
  void StartElement(xml::Ns ns, std::string_view local,
                    const xml::XmlAttributes& attributes) override;
  void EndElement(xml::Ns ns, std::string_view local) override;
  void Text(std::string_view text) override;
  void ValueCell(xml::Ns ns, const xml::XmlAttributes& attributes, std::string_view text) override;

  void StartRoot(xml::Ns ns, std::string_view local);
  void StartRow(const xml::XmlAttributes& attributes);
  void EndRow();
  void StartCell(const xml::XmlAttributes& attributes);
  void EndCell();
  void CheckRowSize();
  [[noreturn]] void FailSheet(const std::string& cause) const;

  SheetSource source_;
  Mode mode_;
  std::string where_;  // how descriptions of the part's failures begin
  std::unique_ptr<zip::ByteSource> bytes_;
  bool reads_ahead_ = false;
  std::unique_ptr<xml::XmlParser> xml_;
  SheetRow scratch_;         // the row in kUsedRows mode
  SheetRow* row_ = nullptr;  // the row being filled
  UsedRows used_;

  int depth_ = 0;
  bool in_sheet_data_ = false;
  bool in_row_ = false;
  bool row_ready_ = false;
  bool row_numbered_ = false;  // the row carried an r attribute
  bool row_has_cells_ = false;
  bool row_used_ = false;
  std::int32_t row_number_ = 0;
  std::int32_t previous_row_ = 0;

  // The cell being read.
  bool in_cell_ = false;
  std::int32_t column_ = 0;
  std::int32_t previous_column_ = 0;
  std::uint32_t xf_ = 0;
  enum class ValueType {
    kNumber,
    kShared,
    kFormulaString,
    kInline,
    kBoolean,
    kError,
    kIsoDate,
    kUnknown
  };
  ValueType type_ = ValueType::kNumber;  // the t attribute
  std::string unknown_type_;
  bool has_formula_ = false;
  bool in_formula_ = false;  // in an <f> whose text is kept
  std::uint32_t formula_begin_ = 0;
  std::uint32_t formula_length_ = 0;
  bool has_value_ = false;  // a <v> element
  bool value_has_text_ = false;
  bool value_preserve_ = false;
  bool in_value_ = false;
  std::uint32_t value_begin_ = 0;
  bool has_inline_ = false;
  bool in_inline_ = false;
  std::uint32_t inline_begin_ = 0;
  StringItemBuilder inline_item_;
  std::u16string count_text_;  // inline text in kUsedRows mode, discarded
};

}  // namespace tuvo::xlsx
