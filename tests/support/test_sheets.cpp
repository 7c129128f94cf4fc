/*
 * Holds the sheet layout of each invoice kind and builds the XML a conversion of such a sheet is
 * expected to give. A test fills a fake sheet, often with marks that name their own cell, runs
 * ConvertSheet, and compares the file with the text of an ExpectedDocument. The headers and the
 * element tags are two separate lists in the same column order, so a change to one kind's columns
 * must be made in both. ExpectedDocument collects lines as rows are added and joins them with CRLF
 * at the end.
 */
#include "support/test_sheets.h"

#include <stdexcept>
#include <utility>

#include "engine/convert_to_xml.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {

// The layout is built on the first call and lives until the program ends, so callers may keep the
// reference. Here the headers stand in row 4, data starts in row 5 and the buyer's name is in
// column 2.
const SheetTemplate& VatSheet() {
  static const SheetTemplate sheet{
      InvoiceKind::kVatInvoice,
      "vat",
      u"增值税发票数据",
      4,
      {u"单据号", u"购方企业名称", u"购方税号", u"购方银行帐号", u"购方地址电话", u"备注",
       u"复核人", u"收款人", u"序号", u"商品名称", u"规格型号", u"计量单位", u"单价", u"数量",
       u"金额", u"税率"},
      5,
      2};
  return sheet;
}

const SheetTemplate& FreightSheet() {
  static const SheetTemplate sheet{
      InvoiceKind::kFreightInvoice,
      "freight",
      u"货物运输业增值税专用发票",
      2,
      {u"单据号", u"发票代码", u"发票号码", u"收货人名称", u"收货人识别号", u"发货人名称",
       u"发货人识别号", u"受票方名称", u"受票方识别号", u"合计金额", u"税率", u"合计税额",
       u"价税合计", u"收款人", u"复核人", u"序号", u"费用项目", u"金额"},
      3,
      4};
  return sheet;
}

const SheetTemplate& VehicleSheet() {
  static const SheetTemplate sheet{
      InvoiceKind::kVehicleInvoice,
      "vehicle",
      u"机动车销售统一发票",
      2,
      {u"单据号",         u"发票代码", u"发票号码",   u"购方单位名称", u"身份证号码",
       u"购方单位识别号", u"车辆类型", u"厂牌型号",   u"产地",         u"合格证书",
       u"进口证明书号",   u"商检单号", u"发动机号码", u"车辆识别代号", u"价税合计",
       u"电话",           u"账号",     u"地址",       u"开户银行",     u"增值税税率",
       u"增值税税额",     u"不含税价", u"吨位",       u"限乘人数"},
      3,
      4};
  return sheet;
}

const SheetTemplate& SheetOf(InvoiceKind kind) {
  switch (kind) {
    case InvoiceKind::kVatInvoice:
      return VatSheet();
    case InvoiceKind::kFreightInvoice:
      return FreightSheet();
    case InvoiceKind::kVehicleInvoice:
      return VehicleSheet();
  }
  // Reached only by a value outside the three kinds, such as one made by a cast.
  throw std::invalid_argument("no such kind");
}

void PutTitleAndHeader(FakeSpreadsheet& sheet, const SheetTemplate& layout) {
  sheet.SetCell(1, 1, layout.title);
  sheet.SetRow(layout.header_row, layout.headers);
}

std::u16string Mark(std::int32_t row, int column) {
  const std::string bytes = MarkBytes(row, column);
  // Marks are plain ASCII, so widening byte by byte gives the right UTF-16 text.
  return std::u16string(bytes.begin(), bytes.end());
}

// Row 5, column 3 gives "r5c3". Each cell's text differs, so a value that lands under the wrong
// element shows in the comparison.
std::string MarkBytes(std::int32_t row, int column) {
  return "r" + std::to_string(row) + "c" + std::to_string(column);
}

void PutMarkedRow(FakeSpreadsheet& sheet, std::int32_t row, int columns) {
  for (int column = 1; column <= columns; ++column) sheet.SetCell(row, column, Mark(row, column));
}

Outcome ConvertSheet(FakeSpreadsheet& sheet) {
  ScratchDir dir;
  Outcome outcome;
  outcome.result = ConvertToXml("book.xlsx", dir.File("out.xml"), outcome.ui, sheet.Factory());
  // The output must be read here, while `dir` still exists; its destructor removes the file. If
  // there is no output to read, `file` stays empty.
  outcome.file = ReadWholeFile(dir.File("out.xml"));
  return outcome;
}

std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text.append(line);
    // The last line gets its CRLF too, so the expected text ends with one.
    text.append("\r\n");
  }
  return text;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line + "\r\n");
  return text;
}

namespace {

// Each kind's document elements, the tag of columns 1, 2, ... in order, typed
// from the document tables; and the first column of a row's lines (a VAT
// invoice's goods line, a freight invoice's fee group; none for vehicles).
struct DocumentTable {
  std::vector<std::string> tags;
  int first_line_column;  // past the last column when the kind has no lines
};

// The first line column splits a row: VAT columns 1 to 8 belong to the invoice and 9 to 16 to the
// goods line; for freight the split is 1 to 15 and 16 to 18. Vehicles have 24 tags, so 25 leaves
// all of them to the invoice.
const DocumentTable& TableOf(InvoiceKind kind) {
  static const DocumentTable vat{
      {"Djh", "Gfmc", "Gfsh", "Gfyhzh", "Gfdzdh", "Bz", "Fhr", "Skr",  // invoice
       "Xh", "Spmc", "Ggxh", "Jldw", "Dj", "Sl", "Je", "Slv"},         // goods line
      9};
  static const DocumentTable freight{
      {"djh", "fpdm", "fphm", "shrmc", "shrsbh", "fhrmc", "fhrsbh", "spfmc", "spfsbh", "hjje",
       "slv", "se", "jshj", "skr", "fhr",  // invoice
       "xh", "xmmc", "je"},                // fee group
      16};
  static const DocumentTable vehicle{
      {"djh", "fpdm", "fphm",   "gfdwmc", "sfzhm", "gfdwsbh", "cllx", "cpxh",
       "cd",  "hgzh", "jkzmsh", "sjdh",   "fdjhm", "clsbdh",  "jshj", "dh",
       "zh",  "dz",   "khyh",   "zzssl",  "zzsse", "bhsj",    "dw",   "xcrs"},
      25};
  switch (kind) {
    case InvoiceKind::kVatInvoice:
      return vat;
    case InvoiceKind::kFreightInvoice:
      return freight;
    case InvoiceKind::kVehicleInvoice:
      return vehicle;
  }
  throw std::invalid_argument("no such kind");
}

// The element lines of columns [first, last], indented by `indent` blanks; the
// first element's closing tag has a blank before its '>'.
void AddElements(std::vector<std::string>& lines, InvoiceKind kind, int first, int last,
                 std::size_t indent, const ColumnTexts& texts) {
  const DocumentTable& table = TableOf(kind);
  for (int column = first; column <= last; ++column) {
    // Columns count from 1, the tags from 0.
    const std::string& tag = table.tags[static_cast<std::size_t>(column - 1)];
    const std::string close = column == 1 ? "</" + tag + " >" : "</" + tag + ">";
    lines.push_back(std::string(indent, ' ') + "<" + tag + ">" + texts(column) + close);
  }
}

}  // namespace

ColumnTexts MarkedTexts(std::int32_t row) {
  // The row is captured by value, so the function stays usable after this call returns.
  return [row](int column) { return MarkBytes(row, column); };
}

ColumnTexts TextsFrom(int first_column, std::vector<std::string> texts) {
  return [first_column, texts = std::move(texts)](int column) {
    const auto at = static_cast<std::size_t>(column - first_column);
    // With first column 10 and two texts, columns 10 and 11 get them, and 9 or 12 gets an empty
    // string. The first test is needed because a column before the start turns into a huge index.
    return column >= first_column && at < texts.size() ? texts[at] : std::string();
  };
}

ExpectedDocument::ExpectedDocument(InvoiceKind kind, std::optional<std::int32_t> count)
    : kind_(kind) {
  // The count matters for VAT invoices only; the other kinds have no count line and ignore it.
  if (kind != InvoiceKind::kVatInvoice) {
    lines_ = {R"(<?xml version="1.0" encoding="gbk"?>)", "<business>"};
    return;
  }
  lines_ = {R"(<?xml version="1.0" encoding="GBK" ?>)", "<Kp>", " <Fpxx>"};
  if (count) {
    // The count rewritten in place of the placeholder: the digits, and the
    // placeholder's remaining bytes as a line of blanks.
    const std::string digits = std::to_string(*count);
    lines_.push_back(" <Zsl>" + digits + "</Zsl>");
    // Both forms take the same number of bytes. The placeholder line is 19 characters and CRLF, 21
    // in all. A count of 12 gives 14 characters and CRLF, then 3 blanks and CRLF, again 21. The
    // count may therefore have at most 5 digits.
    lines_.push_back(std::string(5 - digits.size(), ' '));
  } else {
    lines_.push_back(" <Zsl>0</Zsl>      ");  // the placeholder as first written
  }
  lines_.push_back(" <Fpsj>");
}

// Closes the row before it, then leaves the new one open so that Line can add to it. The first
// goods line or fee group is written here from the same texts; call Line only for the second and
// later ones.
ExpectedDocument& ExpectedDocument::Row(const ColumnTexts& texts) {
  EndRow();
  const int first_line_column = TableOf(kind_).first_line_column;
  const bool vat = kind_ == InvoiceKind::kVatInvoice;
  lines_.push_back(vat ? " <Fp>" : " <body>");
  AddElements(lines_, kind_, 1, first_line_column - 1, 2, texts);
  if (vat) lines_.push_back("  <Spxx>");
  row_open_ = true;
  // False for vehicles, where 25 is past the 24 tags, so their rows get no group.
  if (first_line_column <= static_cast<int>(TableOf(kind_).tags.size())) Line(texts);
  return *this;
}

// Must follow Row, as the lines belong inside the open row. `texts` is asked only for the columns
// from the first line column on.
ExpectedDocument& ExpectedDocument::Line(const ColumnTexts& texts) {
  const DocumentTable& table = TableOf(kind_);
  const bool vat = kind_ == InvoiceKind::kVatInvoice;
  lines_.push_back(vat ? "   <Sph>" : "  <group>");
  AddElements(lines_, kind_, table.first_line_column, static_cast<int>(table.tags.size()),
              vat ? 4 : 3, texts);
  lines_.push_back(vat ? "   </Sph>" : "  </group>");
  return *this;
}

// Does nothing when no row is open, so Row can call it before the first row and Text can call it
// for a document without rows.
void ExpectedDocument::EndRow() {
  if (!row_open_) return;
  if (kind_ == InvoiceKind::kVatInvoice) {
    lines_.insert(lines_.end(), {"  </Spxx>", " </Fp>"});
  } else {
    lines_.push_back(" </body>");
  }
  row_open_ = false;
}

// Adds the closing lines to the stored ones, so it is to be called once, after the last row.
std::string ExpectedDocument::Text() {
  EndRow();
  if (kind_ == InvoiceKind::kVatInvoice) {
    lines_.insert(lines_.end(), {" </Fpsj>", " </Fpxx>", "</Kp>"});
  } else {
    lines_.push_back("</business>");
  }
  return Crlf(lines_);
}

// Stops at the first line equal to `line`, given without its CRLF, and leaves that line out. An
// open row stays open, as in a file whose writing broke off. A line that is not there throws, so a
// wrong expectation cannot pass as the full text.
std::string ExpectedDocument::TextBefore(const std::string& line) const {
  std::vector<std::string> kept;
  for (const std::string& written : lines_) {
    if (written == line) return Crlf(kept);
    kept.push_back(written);
  }
  throw std::invalid_argument("no line " + line);
}

std::string OneMarkedDocument(InvoiceKind kind) {
  return ExpectedDocument(kind).Row(MarkedTexts(SheetOf(kind).first_data_row)).Text();
}

std::string OneMarkedDocumentUpToLastCell(InvoiceKind kind) {
  // The count line still holds its placeholder; the last cell's element and
  // all after it are missing.
  const SheetTemplate& layout = SheetOf(kind);
  // Without a count the VAT document keeps its placeholder line, as the count is filled in only
  // later.
  ExpectedDocument document(kind, std::nullopt);
  document.Row(MarkedTexts(layout.first_data_row));
  const std::string last_mark = MarkBytes(layout.first_data_row, layout.columns());
  const std::string& last_tag = TableOf(kind).tags.back();
  // These must equal the indents that Row and Line pass to AddElements, or TextBefore finds no
  // such line. For a VAT invoice the search is for the Slv element holding "r5c16" after 4 blanks;
  // a vehicle's last column belongs to the row itself, hence 2.
  const std::size_t indent = kind == InvoiceKind::kVatInvoice       ? 4
                             : kind == InvoiceKind::kFreightInvoice ? 3
                                                                    : 2;
  return document.TextBefore(std::string(indent, ' ') + "<" + last_tag + ">" + last_mark + "</" +
                             last_tag + ">");
}

}  // namespace tuvo::testing
