// The causes of warnings: why a run or a check stopped or warned, each one
// row of causes.inc holding its code, its first line and its detail in
// Chinese and English. The enumerations are made from the rows, so a cause
// without its row does not exist: raising it fails to compile. Beside them,
// which cause each failure of a reader and of the output file is.
//
// A detail is a pattern whose {names} are filled from DetailFacts; a first
// line takes {row}, {column} (a number) and {limit}. A name that is not one
// of those fails to compile, and so does a cause whose Chinese and English
// details take different names. All texts are UTF-8 and shown byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/spreadsheet_port.h"
#include "engine/ui_port.h"
#include "platform/replacement_file.h"

namespace tuvo {

// The first lines more than one cause shows.
namespace lines {
// The title cell names no known template.
inline constexpr std::string_view kUnknownTitle =
    "表头内容出错或使用的Excel文件版本高于本机的Microsoft Office Excel版本!";
// The header row differs from the template's column names.
inline constexpr std::string_view kTemplateMismatch = "请检查表格模板是否出错!";
// The workbook or the output file could not be read or written.
inline constexpr std::string_view kFault =
    "文件读写失败!可能为以下原因：\n1.未安装Microsoft Office Excel\n2.无法创建XML文件";
// The title and header are right, but no row below the header holds data.
inline constexpr std::string_view kNoInvoiceRows = "表格中没有可转换的发票数据行!";
// Data row {row} has no buyer's (or consignee's) name.
inline constexpr std::string_view kNameMissing = "请检查表格第{row}行购方名称是否填写!";
// Formatted but empty rows from row {row} (advice).
inline constexpr std::string_view kEmptyRows = "表格第{row}行起有空行!";
// The invoice of row {row} has no line of its own (advice).
inline constexpr std::string_view kNoGoodsLine = "表格第{row}行的发票没有明细!";
}  // namespace lines

// The stable codes scripts rely on (the JSON of tuvo-cli check, Warning::code).
enum class WarningCode : std::uint8_t {
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english) name,
#define TUVO_CAUSE(name, code, first_line, chinese, english)
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
};

// Every cause, one row of causes.inc each.
enum class Cause : std::uint8_t {
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english)
#define TUVO_CAUSE(name, code, first_line, chinese, english) name,
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
};

// How many codes and causes there are: one a row.
inline constexpr std::size_t kWarningCodeCount = 0
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english) +1
#define TUVO_CAUSE(name, code, first_line, chinese, english)
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
    ;
inline constexpr std::size_t kCauseCount = 0
#define TUVO_CODE(name, code, what_chinese, what_english, remedy_chinese, remedy_english)
#define TUVO_CAUSE(name, code, first_line, chinese, english) +1
#include "engine/causes.inc"
#undef TUVO_CODE
#undef TUVO_CAUSE
    ;

// The facts a detail is filled from; a detail takes those its pattern names.
struct DetailFacts {
  std::string file;          // the workbook path
  std::string sheet;         // the active sheet's name
  std::string cell;          // a cell name such as D12
  std::string header;        // the column's header text (empty: the detail leaves it out)
  std::string other_cell;    // a second cell of the same row
  std::string other_header;  // and its header text
  std::string found;         // what was found (made visible by messages::Visible)
  std::string title;         // the template's title
  std::string output;        // the output path
  std::string folder;        // the output's folder
  std::string list;          // a list built by messages::HeaderDifferences
  std::string row;           // a row number
  std::string bytes;         // a byte length
  std::string limit;         // a byte limit
  std::string expected;      // what was expected instead
  std::string last_row;      // the last row of a range of rows
  std::string count;         // how many
  std::string column;        // a column's letters ("C")
  std::string pointer;       // the characters two texts differ in (messages::DifferingCharacters)
  std::string other_sheet;   // another sheet's name
  // The extensions of the formats the readers read, separated by spaces
  // (kNotAWorkbook's found(), spreadsheet_port.h); shown as a list.
  std::string extensions;
};

// The code of a cause ("cell-value" for Cause::kCellValueFormula).
WarningCode CodeOf(Cause cause);
std::string_view CodeText(WarningCode code);
std::string_view CodeText(Cause cause);

// The first line of a warning or a piece of advice of `cause`, its {row},
// {column} and {limit} filled in.
std::string FirstLine(Cause cause, std::int32_t row = 0, int column = 0, int limit = 0);

// The detail of `cause` in `language`, filled from `facts` in one pass (a
// value is never read as a pattern): a detail's {header} is left out with its
// brackets when the cell has none, {titles} lists every template's title and
// {resave} says how to save the workbook as .xlsx.
std::string DetailText(Language language, Cause cause, const DetailFacts& facts);

// What a finding of `cause` is, in a few words ("税号校验位不对"), and what to
// do about it, in one sentence: its code's; empty for the faults of a run.
std::string_view FindingWhat(Language language, Cause cause);
std::string_view FindingRemedy(Language language, Cause cause);

// --- Which cause a failure is ---

// A cell whose value has no text, by what the reader found: an error value
// ("#N/A"), a formula it could not compute ("=VLOOKUP(...)"), or nothing it
// could name.
Cause CellValueCause(std::string_view found);
// A failure of a workbook reader.
Cause CauseOf(const SpreadsheetError& error);
// A failure of the output file; a whole name at fault (one that ends in a
// space or ".") is a cause of its own.
Cause CauseOf(const platform::FileError& error);
// The facts a reader's failure gives its detail: what the reader found, and
// for a file that is no workbook the extensions of the formats read.
DetailFacts FactsOf(const SpreadsheetError& error);

}  // namespace tuvo
