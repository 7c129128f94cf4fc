#include "support/test_sheets.h"

#include <stdexcept>

#include "engine/convert_to_xml.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {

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
  throw std::invalid_argument("no such kind");
}

void PutTitleAndHeader(FakeSpreadsheet& sheet, const SheetTemplate& layout) {
  sheet.SetCell(1, 1, layout.title);
  sheet.SetRow(layout.header_row, layout.headers);
}

std::u16string Mark(std::int32_t row, int column) {
  const std::string bytes = MarkBytes(row, column);
  return std::u16string(bytes.begin(), bytes.end());
}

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
  outcome.file = ReadWholeFile(dir.File("out.xml"));
  return outcome;
}

std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line + "\r\n");
  return text;
}

std::string OneMarkedDocument(InvoiceKind kind) {
  switch (kind) {
    case InvoiceKind::kVatInvoice:
      return Crlf({
          R"(<?xml version="1.0" encoding="GBK" ?>)",
          "<Kp>",
          " <Fpxx>",
          " <Zsl>1</Zsl>",
          "    ",
          " <Fpsj>",
          " <Fp>",
          "  <Djh>r5c1</Djh >",
          "  <Gfmc>r5c2</Gfmc>",
          "  <Gfsh>r5c3</Gfsh>",
          "  <Gfyhzh>r5c4</Gfyhzh>",
          "  <Gfdzdh>r5c5</Gfdzdh>",
          "  <Bz>r5c6</Bz>",
          "  <Fhr>r5c7</Fhr>",
          "  <Skr>r5c8</Skr>",
          "  <Spxx>",
          "   <Sph>",
          "    <Xh>r5c9</Xh>",
          "    <Spmc>r5c10</Spmc>",
          "    <Ggxh>r5c11</Ggxh>",
          "    <Jldw>r5c12</Jldw>",
          "    <Dj>r5c13</Dj>",
          "    <Sl>r5c14</Sl>",
          "    <Je>r5c15</Je>",
          "    <Slv>r5c16</Slv>",
          "   </Sph>",
          "  </Spxx>",
          " </Fp>",
          " </Fpsj>",
          " </Fpxx>",
          "</Kp>",
      });
    case InvoiceKind::kFreightInvoice:
      return Crlf({
          R"(<?xml version="1.0" encoding="gbk"?>)",
          "<business>",
          " <body>",
          "  <djh>r3c1</djh >",
          "  <fpdm>r3c2</fpdm>",
          "  <fphm>r3c3</fphm>",
          "  <shrmc>r3c4</shrmc>",
          "  <shrsbh>r3c5</shrsbh>",
          "  <fhrmc>r3c6</fhrmc>",
          "  <fhrsbh>r3c7</fhrsbh>",
          "  <spfmc>r3c8</spfmc>",
          "  <spfsbh>r3c9</spfsbh>",
          "  <hjje>r3c10</hjje>",
          "  <slv>r3c11</slv>",
          "  <se>r3c12</se>",
          "  <jshj>r3c13</jshj>",
          "  <skr>r3c14</skr>",
          "  <fhr>r3c15</fhr>",
          "  <group>",
          "   <xh>r3c16</xh>",
          "   <xmmc>r3c17</xmmc>",
          "   <je>r3c18</je>",
          "  </group>",
          " </body>",
          "</business>",
      });
    case InvoiceKind::kVehicleInvoice:
      return Crlf({
          R"(<?xml version="1.0" encoding="gbk"?>)",
          "<business>",
          " <body>",
          "  <djh>r3c1</djh >",
          "  <fpdm>r3c2</fpdm>",
          "  <fphm>r3c3</fphm>",
          "  <gfdwmc>r3c4</gfdwmc>",
          "  <sfzhm>r3c5</sfzhm>",
          "  <gfdwsbh>r3c6</gfdwsbh>",
          "  <cllx>r3c7</cllx>",
          "  <cpxh>r3c8</cpxh>",
          "  <cd>r3c9</cd>",
          "  <hgzh>r3c10</hgzh>",
          "  <jkzmsh>r3c11</jkzmsh>",
          "  <sjdh>r3c12</sjdh>",
          "  <fdjhm>r3c13</fdjhm>",
          "  <clsbdh>r3c14</clsbdh>",
          "  <jshj>r3c15</jshj>",
          "  <dh>r3c16</dh>",
          "  <zh>r3c17</zh>",
          "  <dz>r3c18</dz>",
          "  <khyh>r3c19</khyh>",
          "  <zzssl>r3c20</zzssl>",
          "  <zzsse>r3c21</zzsse>",
          "  <bhsj>r3c22</bhsj>",
          "  <dw>r3c23</dw>",
          "  <xcrs>r3c24</xcrs>",
          " </body>",
          "</business>",
      });
  }
  throw std::invalid_argument("no such kind");
}

std::string OneMarkedDocumentUpToLastCell(InvoiceKind kind) {
  switch (kind) {
    case InvoiceKind::kVatInvoice:
      // The count line still holds its placeholder.
      return Crlf({
          R"(<?xml version="1.0" encoding="GBK" ?>)",
          "<Kp>",
          " <Fpxx>",
          " <Zsl>0</Zsl>      ",
          " <Fpsj>",
          " <Fp>",
          "  <Djh>r5c1</Djh >",
          "  <Gfmc>r5c2</Gfmc>",
          "  <Gfsh>r5c3</Gfsh>",
          "  <Gfyhzh>r5c4</Gfyhzh>",
          "  <Gfdzdh>r5c5</Gfdzdh>",
          "  <Bz>r5c6</Bz>",
          "  <Fhr>r5c7</Fhr>",
          "  <Skr>r5c8</Skr>",
          "  <Spxx>",
          "   <Sph>",
          "    <Xh>r5c9</Xh>",
          "    <Spmc>r5c10</Spmc>",
          "    <Ggxh>r5c11</Ggxh>",
          "    <Jldw>r5c12</Jldw>",
          "    <Dj>r5c13</Dj>",
          "    <Sl>r5c14</Sl>",
          "    <Je>r5c15</Je>",
      });
    case InvoiceKind::kFreightInvoice:
      return Crlf({
          R"(<?xml version="1.0" encoding="gbk"?>)",
          "<business>",
          " <body>",
          "  <djh>r3c1</djh >",
          "  <fpdm>r3c2</fpdm>",
          "  <fphm>r3c3</fphm>",
          "  <shrmc>r3c4</shrmc>",
          "  <shrsbh>r3c5</shrsbh>",
          "  <fhrmc>r3c6</fhrmc>",
          "  <fhrsbh>r3c7</fhrsbh>",
          "  <spfmc>r3c8</spfmc>",
          "  <spfsbh>r3c9</spfsbh>",
          "  <hjje>r3c10</hjje>",
          "  <slv>r3c11</slv>",
          "  <se>r3c12</se>",
          "  <jshj>r3c13</jshj>",
          "  <skr>r3c14</skr>",
          "  <fhr>r3c15</fhr>",
          "  <group>",
          "   <xh>r3c16</xh>",
          "   <xmmc>r3c17</xmmc>",
      });
    case InvoiceKind::kVehicleInvoice:
      return Crlf({
          R"(<?xml version="1.0" encoding="gbk"?>)",
          "<business>",
          " <body>",
          "  <djh>r3c1</djh >",
          "  <fpdm>r3c2</fpdm>",
          "  <fphm>r3c3</fphm>",
          "  <gfdwmc>r3c4</gfdwmc>",
          "  <sfzhm>r3c5</sfzhm>",
          "  <gfdwsbh>r3c6</gfdwsbh>",
          "  <cllx>r3c7</cllx>",
          "  <cpxh>r3c8</cpxh>",
          "  <cd>r3c9</cd>",
          "  <hgzh>r3c10</hgzh>",
          "  <jkzmsh>r3c11</jkzmsh>",
          "  <sjdh>r3c12</sjdh>",
          "  <fdjhm>r3c13</fdjhm>",
          "  <clsbdh>r3c14</clsbdh>",
          "  <jshj>r3c15</jshj>",
          "  <dh>r3c16</dh>",
          "  <zh>r3c17</zh>",
          "  <dz>r3c18</dz>",
          "  <khyh>r3c19</khyh>",
          "  <zzssl>r3c20</zzssl>",
          "  <zzsse>r3c21</zzsse>",
          "  <bhsj>r3c22</bhsj>",
          "  <dw>r3c23</dw>",
      });
  }
  throw std::invalid_argument("no such kind");
}

}  // namespace tuvo::testing
