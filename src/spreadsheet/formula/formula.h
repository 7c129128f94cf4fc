// Computing a cell's formula as Excel does when it opens a file whose formulas
// carry no stored result (files written by openpyxl, xlsx-populate and
// scripts): the formula text of the file (ECMA-376 A1 style, without the
// leading '='), evaluated with IEEE doubles over the cells a CellSource
// hands over. Knows no file format.
//
// Supported: numbers, strings, TRUE/FALSE and error literals; the operators
// + - * / ^ % & = <> < > <= >= and unary + -; references A1, $A$1, to other
// sheets (Sheet1!A1, 'My sheet'!A1), and ranges (A1:B9) as function
// arguments; the functions SUM, MIN, MAX, ROUND, ROUNDUP, ROUNDDOWN, INT,
// ABS, IF, AND, OR, NOT, CONCATENATE, VALUE and TEXT (its number codes
// General, 0, 0.00, #,##0, #,##0.00, 0%, 0.00% and @), with or without the
// _xlfn. prefix. Anything else (another function, a defined name, a whole
// column or row, a range where one value is wanted, an array, a TEXT code or
// a VALUE text of another kind) raises Unsupported: the caller then stops
// as for any formula without a result, naming the cell and the formula.
//
// Excel's numbers: an arithmetic result that is not finite is #NUM! (#DIV/0!
// for a division by zero); ROUND and its kin round the fifteen-digit decimal
// Excel shows, half away from zero (ROUND(2.675, 2) is 2.68); numbers compare
// at fifteen digits (0.1+0.2=0.3 is TRUE); a formula that ends in an addition
// or a subtraction whose result is only its operands' binary error gives 0
// (=0.5-0.4-0.1); a number joined to text or given to TEXT shows fifteen
// significant digits.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tuvo::formula {

struct Value {
  enum class Kind { kEmpty, kNumber, kText, kBoolean, kError };
  Kind kind = Kind::kEmpty;
  double number = 0;  // kNumber; kBoolean: 1 or 0
  std::string text;   // kText (UTF-8); kError: "#DIV/0!", "#VALUE!", ...

  static Value Number(double n) { return {Kind::kNumber, n, {}}; }
  static Value Text(std::string t) { return {Kind::kText, 0, std::move(t)}; }
  static Value Boolean(bool b) { return {Kind::kBoolean, b ? 1.0 : 0.0, {}}; }
  static Value Error(std::string e) { return {Kind::kError, 0, std::move(e)}; }
};

// What a formula refers to. `sheet` is empty for the formula's own sheet,
// else the sheet's name as the formula spells it (unquoted); row and column
// from 1. Raises whatever its reader raises; Unsupported for a sheet it does
// not have (Excel's #REF!, which a saved file would have shown).
class CellSource {
 public:
  virtual ~CellSource() = default;
  virtual Value Cell(std::string_view sheet, std::int32_t row, std::int32_t column) = 0;
};

// A formula, or a part of one, that this evaluator does not compute.
class Unsupported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of `formula` (with or without a leading '='). The longest
// formula Excel keeps is 8192 characters; a longer one is Unsupported.
Value Evaluate(std::string_view formula, CellSource& cells);

// `formula` as it reads in a cell `rows` below and `columns` right of its
// own: every relative reference (A1, the row or column of A$1 and $A1)
// moved by as much, as a shared formula's later cells read it. Strings,
// sheet names and function names stay. Unsupported when a reference would
// leave the sheet (Excel's #REF!).
std::string ShiftReferences(std::string_view formula, std::int32_t rows, std::int32_t columns);

// The text Excel shows for a number in the General format, fifteen
// significant digits ("0.3", "1E+16"), as joining it to text gives.
std::string NumberText(double value);

}  // namespace tuvo::formula
