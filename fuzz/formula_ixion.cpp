// The formula evaluator against libixion, a formula engine of its own: the
// input's bytes choose a formula over a small sheet of numbers, texts and
// booleans (and a cell of a second sheet), which both compute; where ours
// computes it, both must agree: the same number (to 1e-9 relative), text,
// or an error value in both. Built only where libixion is found
// (libixion-dev); it is never part of the programs.
//
// Left out of the formulas, where Excel and libixion 0.17 differ: ROUND and
// its kin (Excel rounds the fifteen-digit decimal, libixion the binary
// value); comparisons of a boolean or a text with a number (Excel orders
// numbers before texts before booleans, so 0=FALSE is FALSE; libixion
// compares them as numbers); booleans inside a range (SUM and its kin leave
// them out in Excel, libixion counts them); numbers joined to text (the text
// of a number); text in arithmetic (Excel's #VALUE! for "abc"+1). IF
// computes only the branch it takes in Excel; libixion computes both, so an
// error it gives where this evaluator gives a value is passed over when the
// formula holds an IF. The table of tests/spreadsheet/formula/formula_test.cpp holds Excel's
// answers for those. Formulas libixion does not compute (AND, OR; MIN and
// MAX over ranges give its internal #ERR!) are passed over.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ixion/address.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "spreadsheet/formula/formula.h"

namespace {

using tuvo::formula::Value;

// The bytes, read one choice at a time; 0 once they run out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Next(unsigned count) { return pos_ < size_ ? data_[pos_++] % count : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The sheet: A1 3, B1 4.5, C1 -2, A2 0.1, B2 "abc", C2 -0.25, A3 1E+10, C3 0,
// D1 TRUE (outside every range); B3 empty; Sheet2!A1 20.
struct Cell {
  int row, column;
  Value value;
};
const Cell kCells[] = {
    {1, 1, Value::Number(3)},    {1, 2, Value::Number(4.5)}, {1, 3, Value::Number(-2)},
    {2, 1, Value::Number(0.1)},  {2, 2, Value::Text("abc")}, {2, 3, Value::Number(-0.25)},
    {3, 1, Value::Number(1e10)}, {3, 3, Value::Number(0)},   {1, 4, Value::Boolean(true)},
};

class Sheet : public tuvo::formula::CellSource {
 public:
  Value Cell(std::string_view sheet, std::int32_t row, std::int32_t column) override {
    if (sheet == "Sheet2") return row == 1 && column == 1 ? Value::Number(20) : Value{};
    if (!sheet.empty()) throw tuvo::formula::Unsupported("no such sheet");
    for (const auto& c : kCells) {
      if (c.row == row && c.column == column) return c.value;
    }
    return {};
  }
};

std::string Number(Choices& c) {
  static const char* const kNumbers[] = {"0", "1", "2", "0.5", "3.25", "10", "100", "0.001", "7"};
  return kNumbers[c.Next(9)];
}

// `number`: only cells holding numbers (or nothing).
std::string Reference(Choices& c, bool number) {
  static const char* const kReferences[] = {"A1", "B1",   "C1",        "A2", "C3",
                                            "B3", "$A$1", "Sheet2!A1", "B2", "D1"};
  return kReferences[c.Next(number ? 8 : 10)];
}

std::string Range(Choices& c) {
  static const char* const kRanges[] = {"A1:C1", "A1:A3", "A1:C3", "B1:B3", "C2:C3"};
  return kRanges[c.Next(5)];
}

// `number`: an expression whose value is a number (or an error), as both
// sides of a comparison are.
std::string Expression(Choices& c, int depth, bool number = false);

std::string Condition(Choices& c, int depth) {
  static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
  return "(" + Expression(c, depth + 1, true) + kOps[c.Next(6)] + Expression(c, depth + 1, true) +
         ")";
}

std::string Expression(Choices& c, int depth, bool number) {
  unsigned choice = depth >= 4 ? c.Next(2) : c.Next(10);
  if (number && (choice == 3 || choice == 8 || choice == 9)) choice = 2;
  switch (choice) {
    case 0:
      return Number(c);
    case 1:
      return Reference(c, number);
    case 2: {
      static const char* const kOps[] = {"+", "-", "*", "/"};
      return "(" + Expression(c, depth + 1, true) + kOps[c.Next(4)] +
             Expression(c, depth + 1, true) + ")";
    }
    case 3:
      return Condition(c, depth);
    case 4: {
      static const char* const kNames[] = {"SUM", "MIN", "MAX"};
      std::string call = std::string(kNames[c.Next(3)]) + "(" + Range(c);
      for (unsigned more = c.Next(3); more > 0; --more) {
        call += "," + Expression(c, depth + 1, true);
      }
      return call + ")";
    }
    case 5:
      return "IF(" + Condition(c, depth) + "," + Expression(c, depth + 1, number) + "," +
             Expression(c, depth + 1, number) + ")";
    case 6:
      return std::string(c.Next(2) == 0 ? "ABS(" : "INT(") + Expression(c, depth + 1, true) + ")";
    case 7:
      return "-(" + Expression(c, depth + 1, true) + ")";
    case 8:
      return std::string(c.Next(2) == 0 ? "(B2&\"x\")" : "(\"a\"&B2)");
    default:
      return std::string(c.Next(2) == 0 ? "AND(" : "OR(") + Condition(c, depth) + "," +
             Condition(c, depth) + ")";
  }
}

// libixion's value of `formula` in a cell of the sheet above.
ixion::formula_result Ixion(const std::string& formula) {
  ixion::model_context cxt;
  cxt.append_sheet("Sheet1");
  cxt.append_sheet("Sheet2");
  for (const auto& cell : kCells) {
    const ixion::abs_address_t at(0, cell.row - 1, cell.column - 1);
    if (cell.value.kind == Value::Kind::kText) {
      cxt.set_string_cell(at, cell.value.text);
    } else if (cell.value.kind == Value::Kind::kBoolean) {
      cxt.set_boolean_cell(at, cell.value.number != 0);
    } else {
      cxt.set_numeric_cell(at, cell.value.number);
    }
  }
  cxt.set_numeric_cell(ixion::abs_address_t(1, 0, 0), 20);
  const ixion::abs_address_t at(0, 9, 9);
  const auto resolver =
      ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &cxt);
  cxt.set_formula_cell(at, ixion::parse_formula_string(cxt, at, *resolver, formula));
  ixion::register_formula_cell(cxt, at);
  ixion::abs_range_set_t dirty;
  dirty.insert(at);
  ixion::calculate_sorted_cells(cxt, ixion::query_and_sort_dirty_cells(cxt, {}, &dirty), 0);
  return cxt.get_formula_result(at);
}

[[noreturn]] void Disagree(const std::string& formula, const std::string& ours,
                           const std::string& theirs) {
  std::fprintf(stderr, "=%s: this evaluator gives %s, libixion %s\n", formula.c_str(), ours.c_str(),
               theirs.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(data, size);
  const std::string formula = Expression(choices, 0);
  Sheet sheet;
  Value ours;
  try {
    ours = tuvo::formula::Evaluate(formula, sheet);
  } catch (const tuvo::formula::Unsupported&) {
    return 0;
  }
  std::optional<ixion::formula_result> computed;
  try {
    computed = Ixion(formula);
  } catch (const std::exception&) {
    return 0;  // what libixion does not implement (AND and OR in 0.17)
  }
  const ixion::formula_result& theirs = *computed;
  if (theirs.get_type() == ixion::formula_result::result_type::error &&
      static_cast<int>(theirs.get_error()) >= 253) {
    return 0;  // libixion's own failures (#ERR!: MIN and MAX over ranges in 0.17)
  }
  using Type = ixion::formula_result::result_type;
  if (theirs.get_type() == Type::error && ours.kind != Value::Kind::kError &&
      formula.find("IF(") != std::string::npos) {
    return 0;
  }
  switch (ours.kind) {
    case Value::Kind::kNumber:
    case Value::Kind::kBoolean:
    case Value::Kind::kEmpty: {
      if (theirs.get_type() != Type::value) {
        Disagree(formula, tuvo::formula::NumberText(ours.number), "no number");
      }
      const double a = ours.number;
      const double b = theirs.get_value();
      if (std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a))) {
        Disagree(formula, tuvo::formula::NumberText(a), tuvo::formula::NumberText(b));
      }
      break;
    }
    case Value::Kind::kText:
      if (theirs.get_type() != Type::string || theirs.get_string() != ours.text) {
        Disagree(formula, "\"" + ours.text + "\"",
                 theirs.get_type() == Type::string ? "\"" + theirs.get_string() + "\"" : "no text");
      }
      break;
    case Value::Kind::kError:
      if (theirs.get_type() != Type::error) Disagree(formula, ours.text, "no error");
      break;
  }
  return 0;
}
