// The formula evaluator over a small table of cells on two sheets: each
// formula of a table with the value Excel gives it, and what it leaves to
// the spreadsheet program (Unsupported).
#include "spreadsheet/formula/formula.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace tuvo::formula {
namespace {

class Cells : public CellSource {
 public:
  std::map<std::tuple<std::string, int, int>, Value> cells;
  int reads = 0;

  void Set(const std::string& sheet, int row, int column, Value v) {
    cells[{sheet, row, column}] = std::move(v);
  }
  Value Cell(std::string_view sheet, std::int32_t row, std::int32_t column) override {
    ++reads;
    if (!sheet.empty() && sheet != "其他" && sheet != "My sheet") {
      throw Unsupported("no sheet " + std::string(sheet));
    }
    const auto found = cells.find({std::string(sheet), row, column});
    return found == cells.end() ? Value{} : found->second;
  }
};

Cells Sheet() {
  Cells c;
  // A1 3, B1 4.5, C1 "10", D1 TRUE, E1 "abc", F1 #N/A, A2 -2.5, B2 0.1
  c.Set("", 1, 1, Value::Number(3));
  c.Set("", 1, 2, Value::Number(4.5));
  c.Set("", 1, 3, Value::Text("10"));
  c.Set("", 1, 4, Value::Boolean(true));
  c.Set("", 1, 5, Value::Text("abc"));
  c.Set("", 1, 6, Value::Error("#N/A"));
  c.Set("", 2, 1, Value::Number(-2.5));
  c.Set("", 2, 2, Value::Number(0.1));
  c.Set("其他", 1, 1, Value::Number(20));
  c.Set("My sheet", 2, 2, Value::Text("x"));
  return c;
}

std::string Show(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kEmpty:
      return "empty";
    case Value::Kind::kNumber:
      return NumberText(v.number);
    case Value::Kind::kText:
      return "\"" + v.text + "\"";
    case Value::Kind::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case Value::Kind::kError:
      return v.text;
  }
  return {};
}

TEST(Formula, ComputesAsExcelDoes) {
  const std::pair<const char*, const char*> cases[] = {
      // Arithmetic, with Excel's precedence: negation before ^, % after.
      {"A1*B1", "13.5"},
      {"=M5*N5", "0"},  // empty cells are 0
      {"1+2*3-4/2", "5"},
      {"-2^2", "4"},
      {"2^3^2", "64"},
      {"50%*A1", "1.5"},
      {"(1+2)*3", "9"},
      {"0.1+0.2", "0.3"},
      {"1E+16+1", "1E+16"},
      // A formula ending in + or - whose result is only its operands' binary
      // error is 0; anywhere else the error stays.
      {"0.5-0.4-0.1", "0"},
      {"0.1+0.2-0.3", "0"},
      {"1*(0.5-0.4-0.1)", "-2.77555756156289E-17"},
      {"(0.5-0.4-0.1)>0", "FALSE"},
      {"1+1E-15-1", "1.11022302462516E-15"},
      {"1E-20-0", "1E-20"},
      {"C1+1", "11"},  // a text holding a number
      {"D1+1", "2"},
      {"E1+1", "#VALUE!"},
      {"F1+1", "#N/A"},
      {"1/0", "#DIV/0!"},
      {"0^0", "#NUM!"},
      {"10^400", "#NUM!"},
      // Comparison, across types and at fifteen digits.
      {"0.1+0.2=0.3", "TRUE"},
      {"A1>B1", "FALSE"},
      {"E1=\"ABC\"", "TRUE"},
      {"E1>1E+300", "TRUE"},  // any text is above any number
      {"D1>E1", "TRUE"},
      {"Z9=0", "TRUE"},
      {"Z9=\"\"", "TRUE"},
      {"A1<>3", "FALSE"},
      // Text joining.
      {"A1&\"件\"&B1", "\"3件4.5\""},
      {"CONCATENATE(E1,\"-\",A2,D1)", "\"abc--2.5TRUE\""},
      {"\"say \"\"hi\"\"\"", "\"say \"hi\"\""},
      {"1/3&\"\"", "\"0.333333333333333\""},
      // References to other sheets, and ranges.
      {"其他!A1*2", "40"},
      {"'My sheet'!B2", "\"x\""},
      {"SUM(A1:B2)", "5.1"},   // the texts and booleans of a range are left out
      {"SUM(A1,C1,D1)", "3"},  // so are those of a single reference
      {"SUM(A1,\"10\",TRUE)", "14"},
      {"SUM(A1:F1)", "#N/A"},
      {"MIN(A1:B2)", "-2.5"},
      {"MAX(A1:B2,7)", "7"},
      {"MAX(Z1:Z9)", "0"},
      {"$A$1+A$2", "0.5"},
      // ROUND and its kin round the fifteen-digit decimal, half away from zero.
      {"ROUND(2.675,2)", "2.68"},
      {"ROUND(-2.5,0)", "-3"},
      {"ROUND(1234.5678,-2)", "1200"},
      {"ROUND(A1*B1/7,2)", "1.93"},
      {"ROUNDUP(1.201,1)", "1.3"},
      {"ROUNDUP(-1.201,1)", "-1.3"},
      {"ROUNDDOWN(1.299,2)", "1.29"},
      {"ROUND(0.285,2)", "0.29"},
      {"ROUND(1.005,2)", "1.01"},
      {"INT(-2.5)", "-3"},
      {"ABS(A2)", "2.5"},
      // IF evaluates only the branch it takes.
      {"IF(A1>2,\"大\",\"小\")", "\"大\""},
      {"IF(A1>5,1)", "FALSE"},
      {"IF(A1>2,,1)", "0"},
      {"IF(A1>2,1,F1)", "1"},
      {"IF(F1,1,2)", "#N/A"},
      {"IF(E1,1,2)", "#VALUE!"},
      {"AND(A1>2,D1)", "TRUE"},
      {"OR(A1>5,B1>5)", "FALSE"},
      {"NOT(0)", "TRUE"},
      // VALUE and TEXT.
      {"VALUE(\" 1,234.5 \")", "1234.5"},
      {"VALUE(\"50%\")", "0.5"},
      {"VALUE(\"abc\")", "#VALUE!"},
      {"TEXT(A1*B1,\"0.00\")", "\"13.50\""},
      {"TEXT(1234567.891,\"#,##0.00\")", "\"1,234,567.89\""},
      {"TEXT(0.125,\"0%\")", "\"13%\""},
      {"TEXT(-0.004,\"0.00\")", "\"0.00\""},
      {"TEXT(B2,\"General\")", "\"0.1\""},
      {"TEXT(E1,\"0.00\")", "\"abc\""},
      {"_xlfn.CONCAT(\"a\")", "unsupported"},
      {"TEXT(A1,\"yyyy-mm-dd\")", "unsupported"},
      {"TEXT(A1,\"0.0000000000000000000000000000000000000000000000000000000000000000000\")",
       "unsupported"},
      {"VLOOKUP(A1,A1:B2,2,FALSE)", "unsupported"},
      {"SUM(A:A)", "unsupported"},
      {"Rate*2", "unsupported"},
      {"A1:B2+1", "unsupported"},
      {"{1,2}", "unsupported"},
      {"VALUE(\"2024-1-5\")", "unsupported"},
      {"缺少!A1", "unsupported"},
      {"1+", "unsupported"},
      {"A1 A2", "unsupported"},
  };
  for (const auto& [formula, expected] : cases) {
    SCOPED_TRACE(formula);
    Cells cells = Sheet();
    std::string shown;
    try {
      shown = Show(Evaluate(formula, cells));
    } catch (const Unsupported&) {
      shown = "unsupported";
    }
    EXPECT_EQ(shown, expected);
  }
}

TEST(Formula, SharedFormulasMoveTheirRelativeReferences) {
  EXPECT_EQ(ShiftReferences("M5*N5+$A$1+A$1+$A1", 2, 1), "N7*O7+$A$1+B$1+$A3");
  EXPECT_EQ(ShiftReferences("SUM(B2:C3)&\"B2\"&'My B2'!B2", 1, 0), "SUM(B3:C4)&\"B2\"&'My B2'!B3");
  EXPECT_EQ(ShiftReferences("LOG10(A1)+TRUE+1E5+Sheet2!Z9", 0, 1), "LOG10(B1)+TRUE+1E5+Sheet2!AA9");
  EXPECT_THROW(ShiftReferences("A1", -1, 0), Unsupported);
}

TEST(Formula, ReadsNoCellOfTheBranchNotTaken) {
  Cells cells = Sheet();
  EXPECT_EQ(Show(Evaluate("IF(TRUE,1,SUM(A1:Z1000)+B7)", cells)), "1");
  EXPECT_EQ(cells.reads, 0);
  // A formula too long or too deep for Excel is not computed.
  EXPECT_THROW(Evaluate(std::string(9000, '1'), cells), Unsupported);
  EXPECT_THROW(Evaluate(std::string(200, '(') + "1" + std::string(200, ')'), cells), Unsupported);
}

}  // namespace
}  // namespace tuvo::formula
