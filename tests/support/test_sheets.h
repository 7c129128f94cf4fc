// The three templates as the tests lay them out on a fake sheet, typed from
// the template tables (independently of the engine's own tables), and helpers
// for cell texts and expected documents.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/invoice_kind.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"

namespace tuvo::testing {

struct SheetTemplate {
  InvoiceKind kind;
  const char* name;
  std::u16string title;
  std::int32_t header_row;
  std::vector<std::u16string> headers;  // columns 1 to N
  std::int32_t first_data_row;
  int buyer_column;  // the raw text tested for emptiness (2 or 4)
  int columns() const { return static_cast<int>(headers.size()); }
};

const SheetTemplate& VatSheet();
const SheetTemplate& FreightSheet();
const SheetTemplate& VehicleSheet();
const SheetTemplate& SheetOf(InvoiceKind kind);

// The title in (1, 1) and the header texts in the header row.
void PutTitleAndHeader(FakeSpreadsheet& sheet, const SheetTemplate& layout);

// "r<row>c<column>": a text that names its cell.
std::u16string Mark(std::int32_t row, int column);
std::string MarkBytes(std::int32_t row, int column);
// Cells (row, 1) to (row, columns) take Mark(row, column).
void PutMarkedRow(FakeSpreadsheet& sheet, std::int32_t row, int columns);

// What a run over a fake sheet gave: its result, what it showed, and the
// output file's bytes (nothing when no file was created).
struct Outcome {
  std::int32_t result = 0;
  RecordingUi ui;
  std::optional<std::string> file;
};
// Runs a conversion of `sheet` into a fresh folder.
Outcome ConvertSheet(FakeSpreadsheet& sheet);

// The lines, each followed by CR LF.
std::string Crlf(std::initializer_list<std::string_view> lines);
std::string Crlf(const std::vector<std::string>& lines);

// The text a document element holds for each column.
using ColumnTexts = std::function<std::string(int column)>;
// MarkBytes(row, column) for every column.
ColumnTexts MarkedTexts(std::int32_t row);
// texts[0] for `first_column`, texts[1] for the next, ...; "" for the others.
ColumnTexts TextsFrom(int first_column, std::vector<std::string> texts);

// An expected document (GBK bytes, CR LF lines), built row by row from one
// table of elements per kind (test_sheets.cpp) written by hand from the
// document tables.
class ExpectedDocument {
 public:
  // `count`: the VAT count line as rewritten for that many invoices, or the
  // placeholder as first written (nullopt); the other kinds have none.
  explicit ExpectedDocument(InvoiceKind kind, std::optional<std::int32_t> count = 1);

  // A document row (a VAT or freight invoice, a vehicle's body) with the texts
  // of its columns; for a VAT or freight invoice also its first goods line or
  // fee group, from the same texts.
  ExpectedDocument& Row(const ColumnTexts& texts);
  // Another goods line or fee group of the row above.
  ExpectedDocument& Line(const ColumnTexts& texts);
  // The whole document, its open row and the document closed.
  std::string Text();
  // What is written so far, up to and without the first line equal to `line`.
  std::string TextBefore(const std::string& line) const;

 private:
  void EndRow();

  InvoiceKind kind_;
  std::vector<std::string> lines_;
  bool row_open_ = false;
};

// The complete document of a sheet holding one document row of marked cells
// in the first data row, and the partial document left when reading its last
// cell fails.
std::string OneMarkedDocument(InvoiceKind kind);
std::string OneMarkedDocumentUpToLastCell(InvoiceKind kind);

}  // namespace tuvo::testing
