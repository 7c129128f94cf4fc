// Fuzz target: the small parts of an .xlsx package (the workbook, its
// relationships and the styles), which expat reads behind the markup guard.
// The first byte picks the part, the rest is its content; the other parts
// are those of a sound workbook. The workbook is opened and its active
// sheet read; only SpreadsheetError may come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/spreadsheet_port.h"
#include "package.h"
#include "read_cells.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"

namespace {

const char* const kParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                              "_rels/.rels"};

std::map<std::string, std::string> SoundParts() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string package = "http://schemas.openxmlformats.org/package/2006/relationships";
  return {
      {"_rels/.rels", "<Relationships xmlns=\"" + package + "\"><Relationship Id=\"rId1\" Type=\"" +
                          rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                              "r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"" + package + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" +
           rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml", "<styleSheet xmlns=\"" + main +
                            "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
                            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                            "</cellXfs></styleSheet>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main +
           "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c><c r=\"B1\" "
           "t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData></worksheet>"},
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto parts = SoundParts();
  parts[kParts[data[0] % 4]] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string bytes = tuvo::fuzz::MakePackage(parts);
  try {
    auto book = tuvo::xlsx::OpenXlsxWorkbookFromMemory(bytes.data(), bytes.size(), "fuzz.xlsx");
    auto sheet = book->ActiveSheet();
    tuvo::fuzz::ReadCells(*sheet, std::min(sheet->UsedRangeRowCount(), 4), 2);
    book->Close();
  } catch (const tuvo::SpreadsheetError&) {
  }
  return 0;
}
