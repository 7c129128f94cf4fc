#include "engine/vehicle_invoice_document.h"

#include "engine/conversion_run.h"
#include "engine/messages.h"

namespace tuvo {
namespace {

constexpr std::int32_t kFirstDataRow = 3;
constexpr int kLastColumn = 24;

// Index c: the element line of column c.
constexpr ElementTags kElements[] = {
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
};

}  // namespace

std::int32_t WriteVehicleInvoiceDocument(ConversionRun& run) {
  run.WriteLine(R"(<?xml version="1.0" encoding="gbk"?>)");
  run.WriteLine("<business>");

  for (std::int64_t r = kFirstDataRow; r <= run.row_count(); ++r) {
    const auto row = static_cast<std::int32_t>(r);
    run.StartRow(row);
    if (run.IsCellEmpty(row, 4)) {  // flag1: column 4
      if (!run.NameMissing(row, 4, 0)) return -1;
      continue;
    }
    run.CountDocument();
    for (int column = 1; column <= kLastColumn; ++column) {
      if (!run.PrepareCellValue(row, column)) return -1;
      if (column == 1) run.WriteLine(" <body>");
      run.WriteElement(kElements[column]);
      if (column == kLastColumn) run.WriteLine(" </body>");
    }
  }
  run.WriteLine("</business>");
  return run.FinishDocument();
}

}  // namespace tuvo
