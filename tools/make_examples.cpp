// Writes the bundled example workbooks, one per template, into a folder:
//   tuvo_make_examples DIR
//   tuvo_make_examples --window DIR   the workbooks of the window's screenshots:
//     december-to-fix.xlsx (five problems and three pieces of advice) and
//     november.xlsx (converts, with two pieces of advice)
// The companies, tax numbers and goods are invented.
#include <xlsxwriter.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "engine/invoice_kind.h"
#include "engine/utf8.h"

namespace {

using Cell = std::variant<std::monostate, std::string, double>;
using Row = std::vector<Cell>;

// Writes rows starting at sheet row `first_row` (0-based).
void WriteRows(lxw_worksheet* sheet, lxw_row_t first_row, const std::vector<Row>& rows,
               lxw_format* number) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(first_row + r);
      const auto col = static_cast<lxw_col_t>(c);
      if (const auto* s = std::get_if<std::string>(&rows[r][c])) {
        worksheet_write_string(sheet, row, col, s->c_str(), nullptr);
      } else if (const auto* d = std::get_if<double>(&rows[r][c])) {
        worksheet_write_number(sheet, row, col, *d, number);
      }
    }
  }
}

// Writes the example of `layout`: its title in A1 and its header row, taken
// from the layout table, then `data` below the header.
bool Write(const std::string& path, const char* sheet_name, const tuvo::TemplateLayout& layout,
           const std::vector<Row>& data) {
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) return false;
  lxw_doc_properties props{};
  std::string title_text = tuvo::ToUtf8(layout.title);
  std::string author = "Tuvo";
  props.title = title_text.data();
  props.author = author.data();
  props.created = 1765843200;  // fixed, so that the files do not change when regenerated
  workbook_set_properties(wb, &props);
  lxw_worksheet* sheet = workbook_add_worksheet(wb, sheet_name);
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* number = workbook_add_format(wb);
  format_set_num_format(number, "General");
  worksheet_write_string(sheet, 0, 0, title_text.c_str(), bold);
  const auto header_row = static_cast<lxw_row_t>(layout.header_row - 1);
  for (int c = 1; c <= layout.columns; ++c) {
    worksheet_write_string(sheet, header_row, static_cast<lxw_col_t>(c - 1),
                           tuvo::ToUtf8(layout.header_texts[c]).c_str(), bold);
  }
  worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(layout.columns - 1), 16, nullptr);
  WriteRows(sheet, header_row + 1, data, nullptr);
  return workbook_close(wb) == LXW_NO_ERROR;
}

// A default-constructed variant holds its first alternative, so std::monostate has to stay first
// in Cell.
const Cell _{};  // an empty cell

std::vector<Row> VatRows() {
  const std::string shanghai = "上海启明精密仪器有限公司";
  return {
      {"FP20261201001", shanghai, "91310115MA1H7KQ23X",
       "中国工商银行上海张江支行 1001234509876543210", "上海市浦东新区科苑路88号 021-58881234",
       "合同号 HT-2026-118 & 附件", "王芳", "李静", 1.0, "数字示波器", "DS-2202A", "台", 4860.0,
       2.0, 9720.0, 0.13},
      {_, _, _, _, _, _, _, _, 2.0, "探头 <10:1>", "PP-510", "支", 180.5, 4.0, 722.0, 0.13},
      {_, _, _, _, _, _, _, _, 3.0, "校准服务", _, "次", 600.0, 1.0, 600.0, 0.06},
      {"FP20261201002", "杭州青禾农产品贸易有限公司", "91330106MA2B1C4D5E",
       "中国农业银行杭州西湖支行 6228480012345678", "杭州市西湖区文三路 478 号 0571-88776655", _,
       "王芳", "李静", 1.0, "有机大米", "5kg/袋", "袋", 65.0, 120.0, 7800.0, 0.09},
      {"FP20261201003", "成都蓉城软件技术有限公司", "91510100MA6C9D8E7F",
       "招商银行成都高新支行 128905566710201", "成都市高新区天府大道中段 1268 号 028-85556677",
       "\"年度维护\"", "赵强", "陈明", 1.0, "软件维护服务", "年度", "年", 36000.0, 1.0, 36000.0,
       0.06},
      {_, _, _, _, _, _, _, _, 2.0, "现场技术支持", _, "人天", 1500.0, 6.0, 9000.0, 0.06},
  };
}

std::vector<Row> FreightRows() {
  return {
      {"YS20261201001", "3100153130", "04521876", "苏州恒远机械制造有限公司", "91320505MA1N2P3Q4R",
       "宁波港达物流有限公司", "91330206MA2K5L6M7N", "苏州恒远机械制造有限公司",
       "91320505MA1N2P3Q4R", 12000.0, 0.09, 1080.0, 13080.0, "周丽", "吴斌", 1.0, "运输费",
       11000.0},
      {_, _, _, _, _, _, _, _, _, _, _, _, _, _, _, 2.0, "装卸费", 1000.0},
      {"YS20261201002", "3100153130", "04521877", "武汉江城电器有限公司", "91420100MA4F6G7H8J",
       "广州南沙货运有限公司", "91440115MA5T6U7V8W", "武汉江城电器有限公司", "91420100MA4F6G7H8J",
       8600.0, 0.09, 774.0, 9374.0, "周丽", "吴斌", 1.0, "运输费", 8600.0},
  };
}

std::vector<Row> VehicleRows() {
  return {
      {"JD20261201001",
       "131001920160",
       "00281543",
       "北京京华商贸有限公司",
       _,
       "91110105MA01ABCD2E",
       "小型普通客车",
       "华驰牌HC7200AT",
       "湖北省十堰市",
       "WCB1234567890123",
       _,
       _,
       "HC20E2612345",
       "LHC7200A1RS123456",
       168000.0,
       "010-65432100",
       "0200001234567890123",
       "北京市朝阳区建国路 99 号",
       "中国建设银行北京朝阳支行",
       0.13,
       19327.43,
       148672.57,
       _,
       "5"},
      {"JD20261201002",
       "131001920160",
       "00281544",
       "张伟",
       "110105198807150123",
       _,
       "轻型厢式货车",
       "远航牌YH5040XXY",
       "山东省潍坊市",
       "WCB9876543210987",
       _,
       _,
       "YH4D2612346",
       "LYH5040X5RS654321",
       98000.0,
       "13800138000",
       _,
       "北京市丰台区南三环西路 16 号",
       _,
       0.13,
       11274.34,
       86725.66,
       "1.495",
       "2"},
  };
}

// November's invoices as a clerk typed them: a tax number stored as a number
// and an amount that is not unit price x quantity (advice only).
std::vector<Row> NovemberRows() {
  std::vector<Row> rows = VatRows();
  rows[3][2] = 9.1330106e17;  // typed as a number
  rows[1][14] = 720.0;        // 180.5 x 4 is 722
  return rows;
}

// December's, with five problems (an invoice number and a reviewer's name
// over their limits, two invoices without a buyer, a model over its limit)
// and three pieces of advice.
std::vector<Row> DecemberRows() {
  std::vector<Row> rows = NovemberRows();
  rows[0][0] = std::string("FP2026120100100000001");
  rows[0][6] = std::string("王芳（财务部）");
  rows[3][1] = _;
  rows[4][1] = _;
  rows[5][10] = std::string("现场技术支持服务包（含差旅、住宿及交通费用）");
  rows[2][12] = std::string("600元");
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--window") {
    const std::string dir = argv[2];
    const tuvo::TemplateLayout& vat = tuvo::LayoutOf(tuvo::InvoiceKind::kVatInvoice);
    const bool ok = Write(dir + "/december-to-fix.xlsx", "增值税发票", vat, DecemberRows()) &&
                    Write(dir + "/november.xlsx", "增值税发票", vat, NovemberRows());
    return ok ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [--window] DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // One example per template: its file, its sheet's name and its invoices.
  struct Example {
    tuvo::InvoiceKind kind;
    const char* file;
    const char* sheet;
    std::vector<Row> (*rows)();
  };
  const Example examples[] = {
      {tuvo::InvoiceKind::kVatInvoice, "vat-invoices.xlsx", "增值税发票", VatRows},
      {tuvo::InvoiceKind::kFreightInvoice, "freight-invoices.xlsx", "货运发票", FreightRows},
      {tuvo::InvoiceKind::kVehicleInvoice, "vehicle-invoices.xlsx", "机动车发票", VehicleRows},
  };
  bool ok = true;
  for (const Example& example : examples) {
    ok = ok && Write(dir + "/" + example.file, example.sheet, tuvo::LayoutOf(example.kind),
                     example.rows());
  }
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write the examples into %s\n", argv[0], dir.c_str());
    return 1;
  }
  return 0;
}
