/*
 * Holds one constant table row per invoice template and the look-ups that find a row by kind,
 * command-line name or title. The rows are built at compile time, so the look-ups share no mutable
 * state and what they return stays valid for the whole run. LayoutOf goes straight from a kind to
 * its position in kLayouts, while the two Find functions walk the table and return nullptr without
 * a match. Static assertions stop the build when a row breaks what these look-ups and the rows'
 * readers rely on.
 */
#include "engine/invoice_kind.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/causes.h"
#include "engine/freight_invoice_document.h"
#include "engine/vat_invoice_document.h"
#include "engine/vehicle_invoice_document.h"

namespace tuvo {
namespace {

constexpr ColumnRole T = ColumnRole::kText;
constexpr ColumnRole kTax = ColumnRole::kTaxNumber;
constexpr ColumnRole kCode = ColumnRole::kCode;
constexpr ColumnRole kMoney = ColumnRole::kMoney;
constexpr ColumnRole kRate = ColumnRole::kRate;

// The layouts store this object's address, so it must keep static storage.
constexpr InvoiceLines kGoodsLines{
    .name = {"商品", "goods"},
    .empty_row = Cause::kEmptyRowGoods,
    .empty_rows = Cause::kEmptyRowsGoods,
    .no_first_line = Cause::kNoGoodsLineGoods,
};

constexpr InvoiceLines kFeeLines{
    .name = {"费用", "fee"},
    .empty_row = Cause::kEmptyRowFees,
    .empty_rows = Cause::kEmptyRowsFees,
    .no_first_line = Cause::kNoGoodsLineFees,
};

// Array position c belongs to column c, so each array opens with a filler at 0. Positions 17 to 24
// are left out and become empty texts, limits of 0 and kText, which works because kText is the
// enumerator with value 0. With tax_column 0 the tax is worked out line by line: 100.00 in column
// 15 at 0.13 in column 16 gives 13.00.
constexpr TemplateLayout kVatInvoiceLayout{
    .kind = InvoiceKind::kVatInvoice,
    .title = u"增值税发票数据",
    .english_title = "VAT invoice data",
    .header_row = 4,
    .columns = 16,
    .header_texts = {u"", u"单据号", u"购方企业名称", u"购方税号", u"购方银行帐号", u"购方地址电话",
                     u"备注", u"复核人", u"收款人", u"序号", u"商品名称", u"规格型号", u"计量单位",
                     u"单价", u"数量", u"金额", u"税率"},
    .limits = {0, 20, 100, 0, 100, 100, 240, 8, 8, 0, 100, 40, 32, 0, 0, 0, 0},
    .minimum_rows = 5,
    .first_data_row = 5,
    .name_column = 2,
    .roles = {T, kCode, T, kTax, kCode, kCode, T, T, T, T, T, T, T, ColumnRole::kUnitPrice,
              ColumnRole::kQuantity, ColumnRole::kAmount, kRate},
    .line_column = 3,
    .first_line_column = 9,
    .lines = &kGoodsLines,
    .command_name = "vat",
    .elements = {{
        {},
        {"  <Djh>", "</Djh >"},
        {"  <Gfmc>", "</Gfmc>"},
        {"  <Gfsh>", "</Gfsh>"},
        {"  <Gfyhzh>", "</Gfyhzh>"},
        {"  <Gfdzdh>", "</Gfdzdh>"},
        {"  <Bz>", "</Bz>"},
        {"  <Fhr>", "</Fhr>"},
        {"  <Skr>", "</Skr>"},
        {"    <Xh>", "</Xh>"},
        {"    <Spmc>", "</Spmc>"},
        {"    <Ggxh>", "</Ggxh>"},
        {"    <Jldw>", "</Jldw>"},
        {"    <Dj>", "</Dj>"},
        {"    <Sl>", "</Sl>"},
        {"    <Je>", "</Je>"},
        {"    <Slv>", "</Slv>"},
    }},
    .totals = {.amount_column = 15, .tax_column = 0, .rate_column = 16},  // 金额, 税率
    .amount_total = {"金额合计", "amounts"},
    .write = WriteVatInvoiceDocument,
};

// Columns 1 to 15 belong to the invoice and 16 to 18 to a fee; a row with columns 4 and 5 both
// empty is a further fee of the invoice above. The sheet states its tax in column 12, so
// rate_column stays 0 although column 11 holds a rate.
constexpr TemplateLayout kFreightInvoiceLayout{
    .kind = InvoiceKind::kFreightInvoice,
    .title = u"货物运输业增值税专用发票",
    .english_title = "freight transport VAT special invoice",
    .header_row = 2,
    .columns = 18,
    .header_texts = {u"", u"单据号", u"发票代码", u"发票号码", u"收货人名称", u"收货人识别号",
                     u"发货人名称", u"发货人识别号", u"受票方名称", u"受票方识别号", u"合计金额",
                     u"税率", u"合计税额", u"价税合计", u"收款人", u"复核人", u"序号", u"费用项目",
                     u"金额"},
    .limits = {0, 30, 10, 8, 80, 20, 80, 20, 80, 20, 0, 0, 0, 0, 16, 16, 0, 20, 0},
    .minimum_rows = 3,
    .first_data_row = 3,
    .name_column = 4,
    .roles = {T, kCode, kCode, kCode, T, kTax, T, kTax, T, kTax, kMoney, kRate, kMoney, kMoney, T,
              T, T, T, kMoney},
    .line_column = 5,
    .first_line_column = 16,
    .lines = &kFeeLines,
    .command_name = "freight",
    .elements = {{
        {},
        {"  <djh>", "</djh >"},
        {"  <fpdm>", "</fpdm>"},
        {"  <fphm>", "</fphm>"},
        {"  <shrmc>", "</shrmc>"},
        {"  <shrsbh>", "</shrsbh>"},
        {"  <fhrmc>", "</fhrmc>"},
        {"  <fhrsbh>", "</fhrsbh>"},
        {"  <spfmc>", "</spfmc>"},
        {"  <spfsbh>", "</spfsbh>"},
        {"  <hjje>", "</hjje>"},
        {"  <slv>", "</slv>"},
        {"  <se>", "</se>"},
        {"  <jshj>", "</jshj>"},
        {"  <skr>", "</skr>"},
        {"  <fhr>", "</fhr>"},
        {"   <xh>", "</xh>"},
        {"   <xmmc>", "</xmmc>"},
        {"   <je>", "</je>"},
    }},
    .totals = {.amount_column = 10, .tax_column = 12, .rate_column = 0},  // 合计金额, 合计税额
    .amount_total = {"金额合计", "amounts"},
    .write = WriteFreightInvoiceDocument,
};

// Each data row is an invoice, so the three line fields are unset together. The 24 columns fill
// the arrays; one more would need a larger kMasterplateSize. Amounts come from column 22, the
// price without tax, because column 15 already includes the tax that column 21 gives.
constexpr TemplateLayout kVehicleInvoiceLayout{
    .kind = InvoiceKind::kVehicleInvoice,
    .title = u"机动车销售统一发票",
    .english_title = "unified motor vehicle sales invoice",
    .header_row = 2,
    .columns = 24,
    .header_texts = {u"",           u"单据号",         u"发票代码", u"发票号码",   u"购方单位名称",
                     u"身份证号码", u"购方单位识别号", u"车辆类型", u"厂牌型号",   u"产地",
                     u"合格证书",   u"进口证明书号",   u"商检单号", u"发动机号码", u"车辆识别代号",
                     u"价税合计",   u"电话",           u"账号",     u"地址",       u"开户银行",
                     u"增值税税率", u"增值税税额",     u"不含税价", u"吨位",       u"限乘人数"},
    .limits = {0,  30, 12, 8,  72, 22, 20, 40, 60, 32, 50, 36, 32,
               60, 23, 0,  40, 40, 80, 80, 0,  0,  0,  8,  12},
    .minimum_rows = 3,
    .first_data_row = 3,
    .name_column = 4,
    .roles = {T, kCode, kCode, kCode,  T,      kCode, kTax,   T,     T,
              T, kCode, kCode, kCode,  kCode,  kCode, kMoney, kCode, kCode,
              T, T,     kRate, kMoney, kMoney, T,     T},
    .line_column = 0,
    .first_line_column = 0,
    .lines = nullptr,
    .command_name = "vehicle",
    .elements = {{
        {},
        {"  <djh>", "</djh >"},
        {"  <fpdm>", "</fpdm>"},
        {"  <fphm>", "</fphm>"},
        {"  <gfdwmc>", "</gfdwmc>"},
        {"  <sfzhm>", "</sfzhm>"},
        {"  <gfdwsbh>", "</gfdwsbh>"},
        {"  <cllx>", "</cllx>"},
        {"  <cpxh>", "</cpxh>"},
        {"  <cd>", "</cd>"},
        {"  <hgzh>", "</hgzh>"},
        {"  <jkzmsh>", "</jkzmsh>"},
        {"  <sjdh>", "</sjdh>"},
        {"  <fdjhm>", "</fdjhm>"},
        {"  <clsbdh>", "</clsbdh>"},
        {"  <jshj>", "</jshj>"},
        {"  <dh>", "</dh>"},
        {"  <zh>", "</zh>"},
        {"  <dz>", "</dz>"},
        {"  <khyh>", "</khyh>"},
        {"  <zzssl>", "</zzssl>"},
        {"  <zzsse>", "</zzsse>"},
        {"  <bhsj>", "</bhsj>"},
        {"  <dw>", "</dw>"},
        {"  <xcrs>", "</xcrs>"},
    }},
    .totals = {.amount_column = 22, .tax_column = 21, .rate_column = 0},  // 不含税价, 增值税税额
    .amount_total = {"不含税价合计", "prices without tax"},
    .write = WriteVehicleInvoiceDocument,
};

// A new template needs its InvoiceKind value, its row and its pointer here, at position kind minus
// 1. This array's size also decides which kinds IsKnownKind accepts.
constexpr const TemplateLayout* kLayouts[] = {&kVatInvoiceLayout, &kFreightInvoiceLayout,
                                              &kVehicleInvoiceLayout};

// The rows stand in the order of their kinds, so that a kind finds its row
// at once (LayoutOf runs for every cell a conversion reads).
constexpr bool RowsInKindOrder() {
  for (std::size_t i = 0; i < std::size(kLayouts); ++i) {
    // Position 0 must hold kind 1, position 1 kind 2. With two rows swapped, LayoutOf would return
    // the wrong template.
    if (static_cast<std::size_t>(kLayouts[i]->kind) != i + 1) return false;
  }
  return true;
}
static_assert(RowsInKindOrder(), "kLayouts holds the rows of kinds 1, 2, 3, ... in that order");

// A kind has lines, and says what they are, or has neither.
constexpr bool LinesNamed() {
  for (const TemplateLayout* layout : kLayouts) {
    // Comparing the two conditions with != rejects a row where just one of them holds.
    if ((layout->line_column == 0) != (layout->lines == nullptr)) return false;
    if ((layout->line_column == 0) != (layout->first_line_column == 0)) return false;
  }
  return true;
}
static_assert(LinesNamed(), "a row with a line column names its lines, and only such a row");

// Out of line, so that the look-up above stays a few instructions.
[[noreturn]] [[gnu::noinline]] void FailUnknownKind(InvoiceKind kind) {
  std::string kinds;
  for (const TemplateLayout* layout : kLayouts) {
    // The first number gets no separator, the last gets " or " and those between get a comma, so
    // three rows read "1, 2 or 3".
    kinds += (kinds.empty()                                 ? ""
              : layout == kLayouts[std::size(kLayouts) - 1] ? " or "
                                                            : ", ") +
             std::to_string(static_cast<int>(layout->kind));
  }
  throw std::out_of_range("invoice kind " + std::to_string(static_cast<int>(kind)) + " is not " +
                          kinds);
}

}  // namespace

bool IsKnownKind(InvoiceKind kind) {
  // A cast can put any 32-bit number into an InvoiceKind. The lower bound matters for 0, which
  // would pass the upper one and send LayoutOf to position -1.
  const auto number = static_cast<std::int32_t>(kind);
  return number >= 1 && static_cast<std::size_t>(number) <= std::size(kLayouts);
}

const TemplateLayout& LayoutOf(InvoiceKind kind) {
  if (!IsKnownKind(kind)) FailUnknownKind(kind);
  return *kLayouts[static_cast<std::size_t>(kind) - 1];
}

std::span<const TemplateLayout* const> Layouts() { return kLayouts; }

const TemplateLayout* FindLayoutByName(std::string_view name) {
  for (const TemplateLayout* layout : kLayouts) {
    // The number is compared as text, not parsed: "2" finds the freight row, while "02" and "VAT"
    // find nothing.
    if (name == layout->command_name || name == std::to_string(static_cast<int>(layout->kind))) {
      return layout;
    }
  }
  return nullptr;
}

const TemplateLayout* FindLayoutByTitle(std::u16string_view title) {
  for (const TemplateLayout* layout : kLayouts) {
    // The whole title must match, so one stray space yields nullptr. The titles differ, so at most
    // one row can match.
    if (layout->title == title) return layout;
  }
  return nullptr;
}

}  // namespace tuvo
