// The data styles of an OpenDocument spreadsheet (number:number-style,
// currency-style, percentage-style, date-style, time-style, boolean-style,
// text-style), each turned into the Excel number format code that shows the
// same: its numbers, literal texts (number:text, a currency symbol) and
// conditional sections (style:map) as Excel writes them, so that a cell's
// format is classified by the one classifier every reader uses
// (cell_text::ClassifyNumberFormat). A number style with a "¥" text is
// "¥"#,##0.00, a currency amount, as in .xlsx.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/ods/odf_names.h"

namespace tuvo::ods {

class DataStyles {
 public:
  // The elements of styles.xml, and of content.xml's automatic styles, in
  // document order; anything but data styles and cell styles is passed over.
  void Start(const Name& n, const char** attributes);
  void End(const Name& n);
  void Text(std::string_view text);

  // The Excel format code of the data style `name`; "" for none or one that
  // is not known (General).
  std::string FormatCode(std::string_view name) const;

  // The data style a cell style gives its cells (its own, else its parent's);
  // "" when none does.
  std::string_view DataStyleOf(std::string_view cell_style) const;

  // What the number format of cells of `cell_style` makes of a number, and
  // whether the style has a data style at all: worked out once for each cell
  // style (a format code may be long, and a sheet has many cells of one style).
  cell_text::NumberFormatKind KindOf(std::string_view cell_style, bool* has_format) const;

 private:
  struct DataStyle {
    std::string code;  // the style's own section
    // Sections before it: "[>=0]" and the data style it applies.
    std::vector<std::pair<std::string, std::string>> maps;
  };
  struct CellStyle {
    std::string parent;
    std::string data_style;
  };

  void AppendLiteral(std::string_view text);

  std::map<std::string, DataStyle, std::less<>> data_styles_;
  std::map<std::string, CellStyle, std::less<>> cell_styles_;
  // The data style being read.
  DataStyle* current_ = nullptr;
  std::string kind_;  // its element: "number-style", "date-style", ...
  bool in_text_ = false;
  bool in_symbol_ = false;
  std::string text_;
  bool elapsed_ = false;  // number:truncate-on-overflow="false": "[h]"
  // KindOf's answers by cell style, dropped when a style is added.
  mutable std::map<std::string, std::pair<cell_text::NumberFormatKind, bool>, std::less<>> kinds_;
};

}  // namespace tuvo::ods
