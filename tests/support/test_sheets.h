// The three templates as the tests lay them out on a fake sheet, typed from
// the template tables (independently of the engine's own tables), and helpers
// for cell texts and expected documents.
#pragma once

#include <cstdint>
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

// The complete document of a sheet holding one document row of marked cells
// in the first data row, and the partial document left when reading its last
// cell fails. Written by hand from the document tables.
std::string OneMarkedDocument(InvoiceKind kind);
std::string OneMarkedDocumentUpToLastCell(InvoiceKind kind);

}  // namespace tuvo::testing
