// An invoice workbook of one template for tests, written by libxlsxwriter:
// the title and header of the kind (a header cell changed, a column inserted
// or deleted as asked), the cells the test puts, error values (#N/A, written
// into the sheet part as a spreadsheet program stores them), and formatted
// but empty rows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/invoice_kind.h"

namespace tuvo::testing {

class InvoiceWorkbook {
 public:
  explicit InvoiceWorkbook(InvoiceKind kind);

  // Cell (row, column), both from 1: UTF-8 text, a number, or an error value.
  InvoiceWorkbook& Text(std::int32_t row, int column, std::string text);
  InvoiceWorkbook& Number(std::int32_t row, int column, double value);
  InvoiceWorkbook& Error(std::int32_t row, int column, std::string error);
  // Rows first to last hold formatted blank cells and nothing else.
  InvoiceWorkbook& FormattedRows(std::int32_t first, std::int32_t last);
  // The header: cell `column` holds `text`; a column `text` inserted before
  // `column` (the template's headers from there move right); column `column`
  // deleted (those after it move left).
  InvoiceWorkbook& Header(int column, std::string text);
  InvoiceWorkbook& InsertHeader(int column, std::string text);
  InvoiceWorkbook& DeleteHeader(int column);
  // An invoice row as a clerk fills one: 单据号 `number`, the name, a sound
  // tax number and, where the kind has them, one goods or fee line of 2.5 x 4.
  InvoiceWorkbook& Invoice(std::int32_t row, const std::string& number, const std::string& name);

  void Write(const std::string& path) const;

 private:
  struct Value {
    enum class Kind { kText, kNumber, kError, kBlank } kind;
    std::string text;
    double number = 0;
  };
  InvoiceKind kind_;
  std::vector<std::string> headers_;  // columns 1 to N and beyond
  std::map<std::pair<std::int32_t, int>, Value> cells_;
};

}  // namespace tuvo::testing
