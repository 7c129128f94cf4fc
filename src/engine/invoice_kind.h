// The three invoice templates, one row each: everything about a template is
// in its row (title, header row and texts, first data row, limits, required
// and flag columns, roles for the advice, its command-line name, its element
// tags, what its lines are, the columns its totals add up and what they are
// called, and the writer of its document). The run, the check, the
// blank templates and the examples loop over the rows; a writer keeps only what its document does
// differently.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tuvo {

class ConversionRun;
enum class Cause : std::uint8_t;  // causes.h

enum class InvoiceKind : std::int32_t {
  kVatInvoice = 1,      // "增值税发票数据", VAT invoice data
  kFreightInvoice = 2,  // "货物运输业增值税专用发票", freight transport VAT special invoice
  kVehicleInvoice = 3,  // "机动车销售统一发票", unified motor vehicle sales invoice
};

// What a column holds, for the advice of a check and the cell formats of a
// blank template. The conversion itself writes every column alike.
enum class ColumnRole : std::uint8_t {
  kText,       // free text
  kTaxNumber,  // a taxpayer identification number: text; 18 characters end in a check character
  kCode,       // a number, account, code or telephone that must stay text (leading zeros)
  kUnitPrice,  // a number
  kQuantity,   // a number
  kAmount,     // a number: unit price x quantity of the same row
  kRate,       // a tax rate, a number from 0 to 1
  kMoney,      // another amount of money: a number
};

// The texts written before and after the value of one element line.
struct ElementTags {
  std::string_view before;
  std::string_view after;
};

// Which columns a document's totals add up (document_totals.h); 0: none.
struct TotalsColumns {
  int amount_column;  // summed as the amounts
  int tax_column;     // summed as the taxes
  // With no tax column: each line's tax is its amount times this column's
  // rate, rounded to the fen.
  int rate_column;
};

// A name in the texts the clerk is shown, in Chinese and in English.
struct Words {
  std::string_view chinese;
  std::string_view english;
};

// What the lines of an invoice are (its goods, its fees), for the texts that
// speak of them. Kinds whose lines are alike share one of these.
struct InvoiceLines {
  // A line, in the document's totals: "、6行商品", ", 6 goods line(s)".
  Words name;
  // Formatted but empty rows below an invoice: one of them, several of them.
  Cause empty_row;
  Cause empty_rows;
  // An invoice row whose line columns are all empty.
  Cause no_first_line;
};

// Writes a kind's document from its first line to the hand-over to the
// common ending; returns the number of documents, or -1 after a warning.
using DocumentWriter = std::int32_t (*)(ConversionRun& run);

// Index 0: the title text; indexes 1 to 24: the header texts of columns 1 to 24.
inline constexpr int kMasterplateSize = 25;
using Masterplate = std::array<std::u16string, kMasterplateSize>;

struct TemplateLayout {
  InvoiceKind kind;
  std::u16string_view title;       // the whole text of cell (1, 1)
  std::string_view english_title;  // its name in English texts ("VAT invoice data")
  std::int32_t header_row;
  int columns;  // N: the template uses columns 1 to N
  // Index c (1 to N): the exact text of header cell c. Index 0 and indexes
  // above N are empty and never consulted.
  std::array<std::u16string_view, kMasterplateSize> header_texts;
  // Index c (1 to N): the most bytes the escaped GBK value of column c may
  // take; 0 means no limit. Index 0 and indexes above N hold 0.
  std::array<int, kMasterplateSize> limits;
  std::int32_t minimum_rows;    // the least used-range row count with data
  std::int32_t first_data_row;  // the data rows run from here to the last used row
  // The column every invoice row must fill (the buyer's or consignee's name).
  int name_column;
  // Index c (1 to N): what column c holds. Index 0 and indexes above N: kText.
  std::array<ColumnRole, kMasterplateSize> roles;
  // The column that, empty together with the name column, makes a row a line
  // of the invoice above (a goods line, a fee); 0 for a kind whose every data
  // row is an invoice. The name column is flag1, this one flag2.
  int line_column;
  // The first column of a line (goods, fee): an invoice row carries its
  // first line from here to column N; 0 with line_column.
  int first_line_column;
  // What its lines are; nullptr exactly when line_column is 0.
  const InvoiceLines* lines;
  // The kind's name on the command line ("tuvo-cli template vat").
  std::string_view command_name;
  // Index c (1 to N): the element line that carries column c's value.
  std::array<ElementTags, kMasterplateSize> elements;
  // What the clerk is shown the document adds up to.
  TotalsColumns totals;
  // What the clerk is shown the amounts add up to: "；金额合计", "; amounts ".
  Words amount_total;
  DocumentWriter write;
};

// Every template's row, in the order of their kinds (1, 2, 3).
std::span<const TemplateLayout* const> Layouts();

// The layout of a kind; raises std::out_of_range for a kind that has no row.
const TemplateLayout& LayoutOf(InvoiceKind kind);

// The layout whose title equals `title` exactly (kinds tested in the order 1,
// 2, 3), or nullptr when no title matches. No trimming, no case folding.
const TemplateLayout* FindLayoutByTitle(std::u16string_view title);

// The layout a command line names: its command name or its kind's number
// ("vat" or "1"); nullptr for any other text.
const TemplateLayout* FindLayoutByName(std::string_view name);

// True for a kind that has a row (1, 2 and 3).
bool IsKnownKind(InvoiceKind kind);

}  // namespace tuvo
