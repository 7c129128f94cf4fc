/*
 * Builds an invoice workbook in two stages. The chained calls record header texts and cell values
 * in memory, and Write then turns that record into a file. A later call for the same cell replaces
 * the earlier one. Write lets libxlsxwriter produce the archive first, then edits the finished
 * sheet part to put in the error values, so the archive must be closed before that second pass.
 */
#include "support/invoice_workbook.h"

#include <xlsxwriter.h>

#include "engine/cell_name.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"

namespace tuvo::testing {

// The headers are copied out of the shared template, so changing them here leaves the template as
// it was for other tests.
InvoiceWorkbook::InvoiceWorkbook(InvoiceKind kind) : kind_(kind) {
  for (const std::u16string& header : SheetOf(kind).headers) headers_.push_back(ToUtf8(header));
}

InvoiceWorkbook& InvoiceWorkbook::Text(std::int32_t row, int column, std::string text) {
  cells_[{row, column}] = {Value::Kind::kText, std::move(text)};
  return *this;
}

InvoiceWorkbook& InvoiceWorkbook::Number(std::int32_t row, int column, double value) {
  cells_[{row, column}] = {Value::Kind::kNumber, {}, value};
  return *this;
}

InvoiceWorkbook& InvoiceWorkbook::Error(std::int32_t row, int column, std::string error) {
  cells_[{row, column}] = {Value::Kind::kError, std::move(error)};
  return *this;
}

// Blanks go into columns 1 to 3 and replace what was recorded there, so texts meant for these rows
// must be put after this call.
InvoiceWorkbook& InvoiceWorkbook::FormattedRows(std::int32_t first, std::int32_t last) {
  for (std::int32_t row = first; row <= last; ++row) {
    for (int column = 1; column <= 3; ++column) cells_[{row, column}] = {Value::Kind::kBlank, {}};
  }
  return *this;
}

InvoiceWorkbook& InvoiceWorkbook::Header(int column, std::string text) {
  headers_.at(static_cast<std::size_t>(column - 1)) = std::move(text);
  return *this;
}

// `column` may be one past the last header, which appends. Recorded cells do not move with the
// headers: a value put in column 5 stays in column 5.
InvoiceWorkbook& InvoiceWorkbook::InsertHeader(int column, std::string text) {
  headers_.insert(headers_.begin() + (column - 1), std::move(text));
  return *this;
}

InvoiceWorkbook& InvoiceWorkbook::DeleteHeader(int column) {
  headers_.erase(headers_.begin() + (column - 1));
  return *this;
}

// Columns are those of the unchanged template. A VAT invoice has its name in column 2 and tax
// number in 3, then a goods line whose amount agrees with its factors: 2.5 x 4 = 10.
InvoiceWorkbook& InvoiceWorkbook::Invoice(std::int32_t row, const std::string& number,
                                          const std::string& name) {
  const SheetTemplate& sheet = SheetOf(kind_);
  Text(row, 1, number);
  Text(row, sheet.buyer_column, name);
  Text(row, sheet.buyer_column + 1, "91350100M000100Y43");
  switch (kind_) {
    case InvoiceKind::kVatInvoice:
      Text(row, 10, "茶叶");
      Number(row, 13, 2.5);
      Number(row, 14, 4);
      Number(row, 15, 10);
      Number(row, 16, 0.13);
      break;
    case InvoiceKind::kFreightInvoice:
      Text(row, 17, "运费");
      Number(row, 18, 10);
      break;
    case InvoiceKind::kVehicleInvoice:
      break;
  }
  return *this;
}

void InvoiceWorkbook::Write(const std::string& path) const {
  const SheetTemplate& sheet = SheetOf(kind_);
  {
    WorkbookWriter writer(path);
    lxw_worksheet* ws = writer.AddSheet("发票");
    lxw_format* formatted = writer.Bold();
    worksheet_write_string(ws, 0, 0, ToUtf8(sheet.title).c_str(), nullptr);
    // libxlsxwriter counts rows and columns from 0, so header row 4 is written as row 3.
    const auto header_row = static_cast<lxw_row_t>(sheet.header_row - 1);
    for (std::size_t c = 0; c < headers_.size(); ++c) {
      worksheet_write_string(ws, header_row, static_cast<lxw_col_t>(c), headers_[c].c_str(),
                             nullptr);
    }
    for (const auto& [at, value] : cells_) {
      const auto row = static_cast<lxw_row_t>(at.first - 1);
      const auto col = static_cast<lxw_col_t>(at.second - 1);
      switch (value.kind) {
        case Value::Kind::kText:
          worksheet_write_string(ws, row, col, value.text.c_str(), nullptr);
          break;
        case Value::Kind::kNumber:
          worksheet_write_number(ws, row, col, value.number, nullptr);
          break;
        case Value::Kind::kError:  // a placeholder, replaced below
          worksheet_write_number(ws, row, col, 0, nullptr);
          break;
        case Value::Kind::kBlank:
          // The format is what makes the cell exist: libxlsxwriter drops a blank cell that has
          // none.
          worksheet_write_blank(ws, row, col, formatted);
          break;
      }
    }
    writer.Close();
  }
  // An error value is stored as a spreadsheet program stores it: t="e".
  RewriteZipPart(path, "xl/worksheets/sheet1.xml", [&](std::string xml) {
    for (const auto& [at, value] : cells_) {
      if (value.kind != Value::Kind::kError) continue;
      // The closing quote belongs to the search text, so A1 does not match A10. The placeholder 0
      // written above gives the search a cell to find, and the 4 added below takes in its closing
      // tag.
      const std::string start = "<c r=\"" + CellName(at.first, at.second) + "\"";
      const std::size_t from = xml.find(start);
      const std::size_t to = xml.find("</c>", from) + 4;
      xml.replace(from, to - from, start + " t=\"e\"><v>" + value.text + "</v></c>");
    }
    return xml;
  });
}

}  // namespace tuvo::testing
