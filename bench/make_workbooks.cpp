// Writes one benchmark workbook: a template filled with invented invoices.
//
//   tuvo_bench_workbook vat|freight|vehicle DATA_ROWS OUT.xlsx [--seed N]
//
// Strings go into a shared-string table, as desktop spreadsheet programs save
// them (libxlsxwriter's default mode, not constant_memory). The content comes
// from a fixed-seed generator, so the same arguments give the same cells.
//
// vat:     title 增值税发票数据 in A1, rows 2 and 3 empty, the 16 header texts in
//          row 4; from row 5 an invoice row (all 16 columns) followed by 1 to 3
//          goods rows (columns 1-8 empty, 9-16 filled), repeated. Columns 9 and
//          13-16 are numbers. Remarks sometimes hold & < > " '.
// freight: title 货物运输业增值税专用发票, the 18 header texts in row 2; from row 3 a
//          document row (all 18 columns) followed by 0 to 2 fee rows (only
//          columns 16-18 filled; columns 4 and 5 empty).
// vehicle: title 机动车销售统一发票, the 24 header texts in row 2; from row 3 one
//          invoice per row, column 4 (buyer) always filled.
//
// Every value stays within its column's byte limit after XML escaping and GBK
// conversion, so a conversion of these workbooks succeeds. "data rows" are the
// rows after the header row.
//
// Prints what it wrote as one JSON object and writes the same to OUT.xlsx.json:
// kind, data_rows, last_row (the sheet's last row, 1-based), invoices (the
// documents a conversion reports), nonempty_cells, text_cells, numeric_cells.
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// SplitMix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The state moves only by adding an odd constant modulo 2^64, so it passes through all 2^64
    // values before it repeats. The mixing below works on the copy z and does not feed back.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in [0, 1).
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // A number in [low, high).
  double Real(double low, double high) { return low + (high - low) * Real(); }
  // An integer in [low, high].
  int Int(int low, int high) {
    // The modulus counts both ends: Int(1, 3) takes Next() % 3, which is 0 to 2, and adds 1. high
    // must not be below low; high = low - 1 would divide by zero.
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // An index below n.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  // Each draw advances this one state, so adding, dropping or moving a draw in a Fill function
  // changes what is drawn after it for the same seed.
  std::uint64_t state_;
};

// The attribute lets GCC and Clang check the arguments against a literal format: the format is
// parameter 1, its arguments start at 2.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass has no buffer and only measures, the second fills a string of
// exactly that length.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // vsnprintf uses up the list it is given, so the second pass needs its own copy, made before the
  // first one runs.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n < 0 ? 0 : static_cast<std::size_t>(n), '\0');
  // The size counts the terminating null, which lands on the string's own terminator; without the
  // + 1 the last character would be lost.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Rounds halves away from zero: Round(79.6824, 3) goes over 79682.4 and 79682 to 79.682.
double Round(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

template <typename T, std::size_t N>
const T& Pick(Random& random, const T (&items)[N]) {
  return items[random.Below(N)];
}

// Invented names, addresses and goods.
const char* const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京",
                               "成都", "武汉", "西安", "苏州", "天津", "重庆"};
const char* const kFirms[] = {"华信", "东方", "宏达", "恒通", "联创", "金桥",
                              "新源", "瑞丰", "中科", "远航", "正泰", "明德"};
const char* const kTrades[] = {"科技", "贸易", "电子", "建材", "食品",
                               "物流", "医药", "机械", "纺织", "信息技术"};
const char* const kBanks[] = {"中国工商银行", "中国建设银行", "中国农业银行",
                              "招商银行",     "交通银行",     "中国银行"};
const char* const kDistricts[] = {"朝阳区", "浦东新区", "天河区", "南山区",
                                  "西湖区", "鼓楼区",   "高新区", "江汉区"};
const char* const kRoads[] = {"建设路", "人民路", "解放大道", "科技园路", "中山路", "长江路"};
const char* const kPeople[] = {"张伟", "王芳", "李娜", "刘洋", "陈静",   "赵磊",
                               "孙丽", "周杰", "吴敏", "郑强", "欧阳娜", "司马光"};

// Company takes idx apart by these table sizes, so each index below the limit has its own name. If
// a table changes size, this product must follow, or names repeat or are left out.
constexpr std::size_t kBuyers = 1440;  // distinct buyers (12 cities x 12 firms x 10 trades)

// FillVehicle splits bank_account and address_phone at their last space, so the account number and
// the phone must stay behind it.
struct Party {
  std::string name, tax_number, bank_account, address_phone, city;
};

// A deterministic company for number `idx` (below kBuyers).
Party Company(std::size_t idx) {
  const std::size_t n_cities = std::size(kCities), n_firms = std::size(kFirms);
  const std::string city = kCities[idx % n_cities];
  Party p;
  p.city = city;
  // The city changes fastest. For 157: 157 % 12 = 1 gives 上海, 157 / 12 % 12 = 1 gives 东方 and 157 /
  // 144 = 1 gives 贸易, so the name is 上海东方贸易有限公司.
  p.name = city + kFirms[(idx / n_cities) % n_firms] +
           kTrades[(idx / (n_cities * n_firms)) % std::size(kTrades)] + "有限公司";
  // Gives 18 characters for an index below kBuyers (2 + 6 + 2 + 6 + 2). The index itself, in
  // hexadecimal, keeps the numbers distinct: 10 gives 91110070MA00000A10.
  p.tax_number = Format("91%06zuMA%06zX%02zu", 110000 + idx * 7 % 890000, idx, idx % 100);
  p.bank_account = Format("%s%s%s支行 %" PRIu64, kBanks[idx % std::size(kBanks)], city.c_str(),
                          kDistricts[idx % std::size(kDistricts)],
                          static_cast<std::uint64_t>(6222000000000000 + idx * 7919));
  // Index 1 gives 上海市南山区人民路2号 021-80000131, with its only space before the phone.
  p.address_phone =
      Format("%s市%s%s%zu号 0%zu-%zu", city.c_str(), kDistricts[(idx * 3) % std::size(kDistricts)],
             kRoads[idx % std::size(kRoads)], idx % 999 + 1, 20 + idx % 70,
             80000000 + idx * 131 % 9999999);
  return p;
}

// The worksheet being filled, with the counts the sidecar reports.
class Sheet {
 public:
  // Only borrows the worksheet, which belongs to the workbook. The counts are members here, so
  // they can still be read after workbook_close.
  explicit Sheet(lxw_worksheet* sheet) : sheet_(sheet) {}
  void Text(lxw_row_t row, int column, const std::string& text) {
    // An empty text leaves the cell out and uncounted. FillVehicle relies on this for models
    // without a tonnage.
    if (text.empty()) return;
    // Columns are 1-based in this class but rows are already 0-based, so only the column is
    // shifted.
    worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(column - 1), text.c_str(), nullptr);
    ++text_cells_;
  }
  void Number(lxw_row_t row, int column, double value) {
    worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(column - 1), value, nullptr);
    ++numeric_cells_;
  }
  std::uint64_t text_cells() const { return text_cells_; }
  std::uint64_t numeric_cells() const { return numeric_cells_; }

 private:
  lxw_worksheet* sheet_;
  std::uint64_t text_cells_ = 0;
  std::uint64_t numeric_cells_ = 0;
};

// The order of header is the column order. The Fill functions address the same columns by literal
// numbers, so the two must change together.
struct Layout {
  const char* title;
  lxw_row_t header_row;  // 0-based
  std::vector<const char*> header;
};

const Layout kVatLayout{
    "增值税发票数据",
    3,
    {"单据号", "购方企业名称", "购方税号", "购方银行帐号", "购方地址电话", "备注", "复核人",
     "收款人", "序号", "商品名称", "规格型号", "计量单位", "单价", "数量", "金额", "税率"}};
const Layout kFreightLayout{
    "货物运输业增值税专用发票",
    1,
    {"单据号", "发票代码", "发票号码", "收货人名称", "收货人识别号", "发货人名称", "发货人识别号",
     "受票方名称", "受票方识别号", "合计金额", "税率", "合计税额", "价税合计", "收款人", "复核人",
     "序号", "费用项目", "金额"}};
const Layout kVehicleLayout{
    "机动车销售统一发票",
    1,
    {"单据号",     "发票代码",     "发票号码",   "购方单位名称", "身份证号码",   "购方单位识别号",
     "车辆类型",   "厂牌型号",     "产地",       "合格证书",     "进口证明书号", "商检单号",
     "发动机号码", "车辆识别代号", "价税合计",   "电话",         "账号",         "地址",
     "开户银行",   "增值税税率",   "增值税税额", "不含税价",     "吨位",         "限乘人数"}};

// Writes the title and header; returns the 0-based index of the first data row.
lxw_row_t WriteHead(Sheet& sheet, const Layout& layout) {
  // Title and header go through Sheet too, so they are part of text_cells: 17 cells for vat.
  sheet.Text(0, 1, layout.title);
  for (std::size_t c = 0; c < layout.header.size(); ++c) {
    sheet.Text(layout.header_row, static_cast<int>(c + 1), layout.header[c]);
  }
  return layout.header_row + 1;
}

// VAT invoices: an invoice row and 1 to 3 goods rows. Returns the invoice count.
std::uint64_t FillVat(Sheet& sheet, Random& random, lxw_row_t first, lxw_row_t end) {
  // An entry with a percent sign is used as a format and must take exactly one 64-bit number; the
  // others are written as they stand.
  static const char* const kRemarks[] = {
      "合同号HT2024-%05" PRIu64, "项目 R&D-%" PRIu64, "<加急> 订单%" PRIu64,    "月结", "含运费",
      "客户自提 \"A\" 仓",       "O'Neil 代收",       "分批发货第%" PRIu64 "批"};
  struct Goods {
    const char *name, *model, *unit;
  };
  // These texts are never used as formats, so the percent sign in the model of 工业酒精 needs no
  // doubling.
  static const Goods kGoods[] = {
      {"办公用纸", "A4 70g", "箱"},         {"打印机墨盒", "HP-803", "个"},
      {"笔记本电脑", "ThinkPad E14", "台"}, {"热轧钢板", "Q235 10mm", "吨"},
      {"普通硅酸盐水泥", "P.O 42.5", "吨"}, {"工业酒精", "95% 500ml", "瓶"},
      {"不锈钢螺栓", "M8x30", "千克"},      {"电力电缆", "YJV 3x95", "米"},
      {"服务器", "R740 2U", "台"},          {"软件技术服务费", "2024年度", "项"},
      {"棉布", "40S 1.5m", "米"},           {"矿泉水", "550ml*24", "箱"}};
  static const double kRates[] = {0.13, 0.09, 0.06, 0.03};

  std::uint64_t invoices = 0;
  int goods_left = 0, line = 0;
  for (lxw_row_t r = first; r < end; ++r) {
    if (goods_left == 0) {
      ++invoices;
      goods_left = random.Int(1, 3);
      line = 1;
      const Party buyer = Company(random.Below(kBuyers));
      const char* remark = Pick(random, kRemarks);
      sheet.Text(r, 1, Format("FP%010" PRIu64, invoices));
      sheet.Text(r, 2, buyer.name);
      sheet.Text(r, 3, buyer.tax_number);
      sheet.Text(r, 4, buyer.bank_account);
      sheet.Text(r, 5, buyer.address_phone);
      // The invoice number makes such a remark a new shared string each time, while the plain
      // remarks repeat.
      sheet.Text(r, 6, std::strchr(remark, '%') ? Format(remark, invoices) : remark);
      sheet.Text(r, 7, Pick(random, kPeople));
      sheet.Text(r, 8, Pick(random, kPeople));
    } else {
      --goods_left;
      ++line;
    }
    // Runs for both kinds of row, since the invoice row carries the first goods line itself.
    const Goods& goods = Pick(random, kGoods);
    const double price = Round(random.Real(0.5, 20000.0), 2);
    const double quantity =
        random.Real() < 0.8 ? random.Int(1, 500) : Round(random.Real(0.1, 99.9), 3);
    sheet.Number(r, 9, line);
    sheet.Text(r, 10, goods.name);
    sheet.Text(r, 11, goods.model);
    sheet.Text(r, 12, goods.unit);
    sheet.Number(r, 13, price);
    sheet.Number(r, 14, quantity);
    // Computed from the rounded price and quantity, so it matches the cells beside it: 10291.42 *
    // 79.682 gives 820040.93.
    sheet.Number(r, 15, Round(price * quantity, 2));
    sheet.Number(r, 16, Pick(random, kRates));
  }
  return invoices;
}

// Freight invoices: a document row (carrying the first fee line) and 0 to 2
// further fee rows. Returns the document count.
std::uint64_t FillFreight(Sheet& sheet, Random& random, lxw_row_t first, lxw_row_t end) {
  static const char* const kCarriers[] = {"宁波港达物流有限公司", "广州南沙货运有限公司",
                                          "顺&通供应链有限公司",  "<中远> 集装箱运输有限公司",
                                          "\"快捷\"物流有限公司", "长江航运有限公司"};
  static const char* const kFees[] = {"运输费", "装卸费",     "保险费",
                                      "仓储费", "燃油附加费", "装卸费 <夜间>"};
  static const double kRates[] = {0.09, 0.11};

  std::uint64_t documents = 0;
  // The inner loop over the fees moves r, so this loop has no step of its own. fees is at least 1,
  // because r is below end, so each pass advances.
  for (lxw_row_t r = first; r < end;) {
    ++documents;
    // The cap keeps the last document within the requested rows: with two rows left, a draw of 3
    // becomes 2.
    const int fees = std::min<int>(random.Int(1, 3), static_cast<int>(end - r));
    // The amounts are drawn before anything is written, because the document row comes first and
    // already needs their total.
    std::vector<double> amounts;
    double total = 0;
    for (int i = 0; i < fees; ++i) {
      amounts.push_back(Round(random.Real(50.0, 50000.0), 2));
      total += amounts.back();
    }
    total = Round(total, 2);
    const double rate = Pick(random, kRates);
    // Rounded on its own so that column 13 adds up from the written cells: 300.30 at 0.09 gives
    // 27.027, written as 27.03, and 327.33 in all.
    const double tax = Round(total * rate, 2);
    const Party consignee = Company(random.Below(kBuyers));
    // One index picks both the name, wrapped round the short kCarriers table, and the tax number
    // from Company, so the same name occurs with different tax numbers.
    const std::size_t carrier = random.Below(kBuyers);
    const Party receiver = random.Real() < 0.7 ? consignee : Company(random.Below(kBuyers));

    sheet.Text(r, 1, Format("YS%010" PRIu64, documents));
    // The remainder keeps the code at 10 digits: the first document gets 3100150001, and
    // 3100159999 is the highest.
    sheet.Text(r, 2, Format("%" PRIu64, 3100150000 + documents % 10000));
    sheet.Text(r, 3, Format("%08" PRIu64, documents % 100000000));
    sheet.Text(r, 4, consignee.name);
    sheet.Text(r, 5, consignee.tax_number);
    sheet.Text(r, 6, kCarriers[carrier % std::size(kCarriers)]);
    sheet.Text(r, 7, Company(carrier).tax_number);
    sheet.Text(r, 8, receiver.name);
    sheet.Text(r, 9, receiver.tax_number);
    sheet.Number(r, 10, total);
    sheet.Number(r, 11, rate);
    sheet.Number(r, 12, tax);
    sheet.Number(r, 13, Round(total + tax, 2));
    sheet.Text(r, 14, Pick(random, kPeople));
    sheet.Text(r, 15, Pick(random, kPeople));
    // The first fee line lands on the document row itself, and r ends on the first row of the next
    // document.
    for (int i = 0; i < fees; ++i, ++r) {
      sheet.Number(r, 16, i + 1);
      sheet.Text(r, 17, Pick(random, kFees));
      sheet.Number(r, 18, amounts[static_cast<std::size_t>(i)]);
    }
  }
  return documents;
}

// Motor vehicle invoices: one per row, a company or a person as buyer.
std::uint64_t FillVehicle(Sheet& sheet, Random& random, lxw_row_t first, lxw_row_t end) {
  struct Model {
    const char *type, *make, *origin, *engine, *vin, *tonnage, *seats;
  };
  // engine and vin are prefixes; the running document number is appended to them below.
  static const Model kModels[] = {
      {"小型普通客车", "华驰牌HC7200AT", "湖北省十堰市", "HC20E", "LHC7200A1RS", "", "5"},
      {"轻型厢式货车", "远航牌YH5040XXY", "山东省潍坊市", "YH4D", "LYH5040X5RS", "1.495", "2"},
      {"中型普通客车", "东岳牌DY6600 <城市版>", "江苏省扬州市", "DY4F", "LDY6600C2RS", "", "19"},
      {"重型半挂牵引车", "恒力牌HL4250 & 挂", "陕西省西安市", "HL12W", "LHL4250Q7RS", "25", "2"},
      {"小型越野客车", "北辰牌BC6470 \"探索\"", "北京市顺义区", "BC15T", "LBC6470Y3RS", "", "7"}};
  // Three of the four entries are empty, so about a quarter of the rows get columns 11 and 12. The
  // filled one is a format for one 64-bit number.
  static const char* const kImported[] = {"", "", "", "JK2026%08" PRIu64};

  std::uint64_t documents = 0;
  for (lxw_row_t r = first; r < end; ++r) {
    ++documents;
    const Model& model = Pick(random, kModels);
    const bool person = random.Real() < 0.4;
    // Drawn for a person as well, because the address in column 18 takes its city from here.
    const Party company = Company(random.Below(kBuyers));
    const double total = Round(random.Real(40000.0, 900000.0), 2);
    // The total includes the tax, so dividing by 1.13 gives the net price: 113000 has 100000 net
    // and 13000 tax. Column 22 is the difference, which keeps the three cells consistent.
    const double tax = Round(total / 1.13 * 0.13, 2);
    const char* imported = Pick(random, kImported);

    sheet.Text(r, 1, Format("JD%010" PRIu64, documents));
    sheet.Text(r, 2, Format("%" PRIu64, 131001920000 + documents % 10000));
    sheet.Text(r, 3, Format("%08" PRIu64, documents % 100000000));
    if (person) {
      sheet.Text(r, 4, Pick(random, kPeople));
      // Makes 18 digits. Days stop at 28 so that the date exists in every month.
      sheet.Text(r, 5,
                 Format("110105%04d%02d%02d%03d%d", random.Int(1950, 2004), random.Int(1, 12),
                        random.Int(1, 28), random.Int(0, 999), random.Int(0, 9)));
    } else {
      sheet.Text(r, 4, company.name);
      sheet.Text(r, 6, company.tax_number);
    }
    sheet.Text(r, 7, model.type);
    sheet.Text(r, 8, model.make);
    sheet.Text(r, 9, model.origin);
    sheet.Text(r, 10, Format("WCB%013" PRIu64, documents * 7919 % std::uint64_t{10000000000000}));
    if (*imported) {
      sheet.Text(r, 11, Format(imported, documents));
      sheet.Text(r, 12, Format("SJ%010" PRIu64, documents));
    }
    sheet.Text(r, 13, Format("%s%07" PRIu64, model.engine, documents % 10000000));
    sheet.Text(r, 14, Format("%s%06" PRIu64, model.vin, documents % 1000000));
    sheet.Number(r, 15, total);
    // A company's phone is what follows the last space of address_phone, such as 021-80000131 for
    // index 1.
    sheet.Text(r, 16,
               person ? Format("138%08d", random.Int(0, 99999999))
                      : company.address_phone.substr(company.address_phone.rfind(' ') + 1));
    if (!person) {
      sheet.Text(r, 17,
                 Format("02000%014" PRIu64, documents * 104729 % std::uint64_t{100000000000000}));
    }
    sheet.Text(
        r, 18,
        Format("%s市%s%s %d 号%s", company.city.c_str(), Pick(random, kDistricts),
               Pick(random, kRoads), random.Int(1, 999), random.Real() < 0.1 ? " \"东门\"" : ""));
    if (!person) {
      // Keeps the bank's name and drops the account number behind the last space; column 17 has a
      // number of its own.
      sheet.Text(r, 19, company.bank_account.substr(0, company.bank_account.rfind(' ')));
    }
    sheet.Number(r, 20, 0.13);
    sheet.Number(r, 21, tax);
    sheet.Number(r, 22, Round(total - tax, 2));
    sheet.Text(r, 23, model.tonnage);
    sheet.Text(r, 24, model.seats);
  }
  return documents;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // Where char is signed, the bytes of UTF-8 text are negative; the unsigned cast below keeps them
  // from being taken for control characters, so they pass unchanged.
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (static_cast<unsigned char>(ch) < 0x20) {
      out += Format("\\u%04x", static_cast<unsigned>(ch));
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Returns the exit status for wrong arguments, so main can return the call directly. Failures to
// create or write a file give 1 instead.
int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s vat|freight|vehicle DATA_ROWS OUT.xlsx [--seed N]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return Usage(argv[0]);
  const std::string kind = argv[1];
  char* end = nullptr;
  // end stops at the first character that is not part of the number, so 100x is refused through
  // *end. An empty argument parses to 0 and falls under rows < 1.
  const unsigned long long rows = std::strtoull(argv[2], &end, 10);
  const std::string path = argv[3];
  std::uint64_t seed = 20240901;
  if (argc == 6) {
    if (std::string_view(argv[4]) != "--seed") return Usage(argv[0]);
    seed = std::strtoull(argv[5], nullptr, 10);
  }
  // Null marks an unknown kind. Past the check below, a kind other than vat or freight can only be
  // vehicle, which the choice of Fill function relies on.
  const Layout* layout = kind == "vat"       ? &kVatLayout
                         : kind == "freight" ? &kFreightLayout
                         : kind == "vehicle" ? &kVehicleLayout
                                             : nullptr;
  // layout is tested first because the last condition reads it. For vat header_row is 3, so
  // 1048572 data rows fill the sheet exactly.
  if (!layout || *end != '\0' || rows < 1 || rows + layout->header_row + 1 > 1048576) {
    if (layout && (*end != '\0' || rows < 1)) {
      std::fprintf(stderr, "%s: DATA_ROWS must be a whole number from 1, found \"%s\"\n", argv[0],
                   argv[2]);
    } else if (layout) {
      std::fprintf(stderr,
                   "%s: %llu data rows do not fit below row %u of a sheet of 1048576 rows\n",
                   argv[0], rows, layout->header_row + 1);
    }
    return Usage(argv[0]);
  }

  // The time covers filling the cells and workbook_close, but not the JSON output.
  const auto start = std::chrono::steady_clock::now();
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (!workbook) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], path.c_str());
    return 1;
  }
  Sheet sheet(workbook_add_worksheet(workbook, "Sheet1"));
  Random random(seed);
  const lxw_row_t first = WriteHead(sheet, *layout);
  // An exclusive 0-based end equals the 1-based number of the last row, so it also serves as
  // last_row: 10 vat rows give first 4 and last 14, and the sheet ends in row 14.
  const lxw_row_t last = first + static_cast<lxw_row_t>(rows);  // exclusive, 0-based
  const std::uint64_t invoices = kind == "vat"       ? FillVat(sheet, random, first, last)
                                 : kind == "freight" ? FillFreight(sheet, random, first, last)
                                                     : FillVehicle(sheet, random, first, last);
  // The library assembles and writes the file in this call, so a full disk or an unwritable path
  // shows up here. sheet must not write cells afterwards.
  if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), lxw_strerror(error));
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Only the path needs JsonString, as kind is one of three fixed words by now.
  const std::string json = Format(
      "{\"file\": %s, \"kind\": \"%s\", \"data_rows\": %llu, \"last_row\": %u, "
      "\"invoices\": %" PRIu64 ", \"nonempty_cells\": %" PRIu64 ", \"text_cells\": %" PRIu64
      ", \"numeric_cells\": %" PRIu64 ", \"inline_strings\": false, \"seed\": %" PRIu64
      ", \"generate_seconds\": %.2f, \"writer\": \"libxlsxwriter %s\"}",
      JsonString(path).c_str(), kind.c_str(), rows, last, invoices,
      sheet.text_cells() + sheet.numeric_cells(), sheet.text_cells(), sheet.numeric_cells(), seed,
      seconds, LXW_VERSION);
  std::printf("%s\n", json.c_str());
  // The workbook and the printed line remain if this fails; status 1 tells the caller that the
  // sidecar is missing.
  if (FILE* sidecar = std::fopen((path + ".json").c_str(), "w")) {
    std::fprintf(sidecar, "%s\n", json.c_str());
    std::fclose(sidecar);
  } else {
    std::fprintf(stderr, "%s: cannot write %s.json\n", argv[0], path.c_str());
    return 1;
  }
  return 0;
}
