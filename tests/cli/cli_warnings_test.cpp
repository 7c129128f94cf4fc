// Every cause of a failed conversion that a clerk can meet, through the real
// program on real files: the warning's stable code, and a detail that names
// what was found and where, in Chinese and, under an English locale, English.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"

namespace {

using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;
using tuvo::testing::WriteWholeFile;

// Takes `args` as shell text, so paths in it have to be quoted already. Returns the program's
// standard output whole; a file that can't be read comes back as "", and then the caller's
// searches fail instead of the helper. The output file lies in the scratch folder, next to the
// files the case made.
std::string RunCliJson(const ScratchDir& dir, const std::string& locale, const std::string& args) {
  const std::string out = dir.File("stdout.txt");
  // LC_ALL outranks the other locale variables, and LANG and LC_MESSAGES are emptied too, so the
  // language of the machine running the tests has no say. The output path stands in single quotes
  // for the shell.
  const std::string command = "LANG= LC_MESSAGES= LC_ALL=" + locale + " " +
                              std::string(TUVO_CLI_PATH) + " convert --json " + args + " >'" + out +
                              "' 2>/dev/null";
  // Each cause has to end in exit status 1. EXPECT rather than ASSERT, since gtest's ASSERT can't
  // be used in a function that returns a value; the text is still read and returned after a
  // mismatch.
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1) << command;
  return ReadWholeFile(out).value_or("");
}

// A cell to write, with row and column counted from 1 as in the sheet: B5 is {5, 2}.
struct Cell {
  std::int32_t row;
  int column;
  std::u16string text;
};

// A VAT invoice workbook: title, header, one invoice row of marked cells,
// then `changes` (a cell set to "" is left out).
void WriteVatWorkbook(const std::string& path, const std::vector<Cell>& changes = {},
                      std::int32_t last_row = 5) {
  const tuvo::testing::SheetTemplate& layout = tuvo::testing::VatSheet();
  std::vector<Cell> cells{{1, 1, layout.title}};
  for (int c = 1; c <= layout.columns(); ++c) cells.push_back({4, c, layout.headers[c - 1]});
  // With `last_row` 4 this loop never runs and the workbook holds only its title and header; with
  // 40 it writes 36 invoice rows.
  for (std::int32_t row = 5; row <= last_row; ++row) {
    for (int c = 1; c <= layout.columns(); ++c)
      cells.push_back({row, c, tuvo::testing::Mark(row, c)});
  }
  // A change only replaces the text of a cell already in the list: one aimed at any other position
  // is dropped without notice, and of two for the same cell the later wins.
  for (const Cell& change : changes) {
    for (Cell& cell : cells) {
      if (cell.row == change.row && cell.column == change.column) cell.text = change.text;
    }
  }
  tuvo::testing::WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("发票");
  for (const Cell& cell : cells) {
    if (cell.text.empty()) continue;
    // libxlsxwriter counts rows and columns from 0, so B5, held as {5, 2}, is written at (4, 1).
    worksheet_write_string(sheet, static_cast<lxw_row_t>(cell.row - 1),
                           static_cast<lxw_col_t>(cell.column - 1),
                           tuvo::testing::ToUtf8(cell.text).c_str(), nullptr);
  }
  // libxlsxwriter puts the file together on closing, and callers cut, repack or convert it right
  // after this returns.
  writer.Close();
}

// One row of the table. A code may stand in several rows, each reaching it by another way and
// expecting another detail.
struct Cause {
  const char* code;
  // Makes the files in `dir`; returns the arguments after "convert --json".
  std::function<std::string(const ScratchDir& dir)> arrange;
  // Texts the detail holds, {file} standing for the scratch folder.
  std::vector<std::string> chinese;
  // Both lists need at least one text, since the test puts the first into its trace. Each text is
  // looked up on its own, so a long detail can be given as a few fragments.
  std::vector<std::string> english;
};

// Keeps spaces and other special characters from the shell. The path itself must not hold a single
// quote, which would end the quoting early.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A VAT invoice workbook in `dir` whose cell O5 is written as `cell` (the
// sheet part's XML); returns its quoted path.
std::string WriteVatWorkbookWithO5(const ScratchDir& dir, const std::string& cell) {
  WriteVatWorkbook(dir.File("a.xlsx"));
  tuvo::testing::RewriteZipPart(dir.File("a.xlsx"), "xl/worksheets/sheet1.xml",
                                [&](std::string xml) {
                                  // The closing quote in the search keeps it from matching O50 and
                                  // the like. The 4 is the length of "</c>", so the whole element
                                  // is replaced. O5 has to be in the sheet: if it isn't found,
                                  // `replace` throws std::out_of_range.
                                  const std::size_t at = xml.find("<c r=\"O5\"");
                                  const std::size_t end = xml.find("</c>", at) + 4;
                                  return xml.replace(at, end - at, cell);
                                });
  return Quoted(dir.File("a.xlsx"));
}

// The path comes back unquoted; the cases wrap it in Quoted before it reaches the shell.
std::string WriterFixture(const std::string& path) {
  return std::string(TUVO_TESTS_DIR) + "/" + path;
}

// The lambdas capture nothing, so a row can be arranged afresh for each locale.
const Cause kCauses[] = {
    {"workbook-missing",
     [](const ScratchDir& d) { return Quoted(d.File("none.xlsx")); },
     {"找不到文件“{dir}/none.xlsx”"},
     {"The file '{dir}/none.xlsx' does not exist"}},
    {"workbook-is-folder",
     [](const ScratchDir& d) {
       return Quoted(d.path().string()) + " -o " + Quoted(d.File("o.xml"));
     },
     {"是一个文件夹，不是表格文件"},
     {"is a folder, not a workbook"}},
    {"workbook-not-a-file",
     [](const ScratchDir& d) {
       ::mkfifo(d.File("pipe.xlsx").c_str(), 0600);
       // Nothing ever writes to this pipe, so a plain blocking open for reading would wait
       // forever: the kind of file has to be found out before that.
       return Quoted(d.File("pipe.xlsx"));
     },
     {"不是普通文件"},
     {"not a regular file"}},
    {"not-a-workbook",
     [](const ScratchDir& d) {
       // The name says .xlsx while the content is text, so the expected detail can come only from
       // the bytes.
       WriteWholeFile(d.File("a.xlsx"), "单据号,购方企业名称\r\nA1,公司\r\n");
       return Quoted(d.File("a.xlsx"));
     },
     {"是纯文本或CSV文件", "另存为“Excel工作簿(*.xlsx)”"},
     {"is plain text or CSV", "save it as an Excel workbook (.xlsx)"}},
    {"not-a-workbook",
     [](const ScratchDir& d) {
       // The file starts with a UTF-8 byte order mark, so the HTML has to be recognised behind
       // those three bytes.
       WriteWholeFile(d.File("a.xls"),
                      "\xEF\xBB\xBF<html><body><table><tr><td>1</td></tr></table>");
       return Quoted(d.File("a.xls"));
     },
     {"是网页（HTML）文件"},
     {"is a web page (HTML)"}},
    {"not-a-workbook",
     [](const ScratchDir& d) {
       WriteWholeFile(d.File("a.xlsx"), std::string("%PDF-1.4\n%\xE2\xE3\n1 0 obj", 18));
       return Quoted(d.File("a.xlsx"));
     },
     {"是PDF文档"},
     {"is a PDF document"}},
    {"not-a-workbook",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"));
       // Without this part, which leads to the workbook part of the package, the file is still a
       // readable zip but no longer an Excel workbook.
       tuvo::testing::RemoveZipPart(d.File("a.xlsx"), "_rels/.rels");
       return Quoted(d.File("a.xlsx"));
     },
     {"是压缩包（zip），但其中没有Excel工作簿"},
     {"is a zip archive that holds no Excel workbook"}},
    // No format's start: the detail names every format read, .ods and .xml too.
    {"not-a-workbook",
     [](const ScratchDir& d) {
       // The length is given because the third byte is zero: built from the bare literal, the
       // string would end after two bytes.
       WriteWholeFile(d.File("a.xlsx"), std::string("\x01\x02\x00\x7F binary", 12));
       return Quoted(d.File("a.xlsx"));
     },
     {"不是Excel工作簿（.xlsx、", ".ods", ".xml）"},
     {"is not an Excel workbook (.xlsx, ", ".ods", ".xml)"}},
    // A reader that takes the file for its format, then finds no workbook.
    {"not-a-workbook",
     [](const ScratchDir& d) {
       // The namespace is that of XML Spreadsheet 2003, but the root is Styles where a workbook
       // has Workbook.
       WriteWholeFile(d.File("a.xml"),
                      "<?xml version=\"1.0\"?>\n"
                      "<Styles xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>");
       return Quoted(d.File("a.xml"));
     },
     {"不是Excel工作簿（.xlsx、", ".ods", ".xml）"},
     {"is not an Excel workbook (.xlsx, ", ".ods", ".xml)"}},
    {"workbook-damaged",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"), {}, 40);
       const std::string bytes = ReadWholeFile(d.File("a.xlsx")).value();
       // The first half still starts as a zip does, but the zip's directory, which lies at the
       // end, is gone. So the file counts as damaged and not as some other format.
       WriteWholeFile(d.File("a.xlsx"), bytes.substr(0, bytes.size() / 2));
       return Quoted(d.File("a.xlsx"));
     },
     {"已损坏或不完整"},
     {"is damaged or incomplete"}},
    {"workbook-too-old",
     [](const ScratchDir& d) {
       // Again an explicit length: the fourth byte is zero, and the bare literal would give only
       // three bytes.
       WriteWholeFile(d.File("a.xls"), std::string("\x09\x04\x06\x00\x00\x00\x10\x00", 8));
       return Quoted(d.File("a.xls"));
     },
     {"Excel 5.0以前的旧格式（Excel 4.0）"},
     {"older than Excel 5.0 (Excel 4.0)"}},
    {"cell-value",
     [](const ScratchDir& d) {
       // The error is the formula's saved result, and the detail names it by cell and by column
       // header.
       return WriteVatWorkbookWithO5(d, "<c r=\"O5\" t=\"e\"><f>NA()</f><v>#N/A</v></c>");
     },
     {"O5单元格（“金额”）的值是错误值#N/A"},
     {"Cell O5 (金额) holds the error value #N/A"}},
    // A formula saved without its result that this program does not compute.
    {"cell-value",
     [](const ScratchDir& d) {
       return WriteVatWorkbookWithO5(d, "<c r=\"O5\"><f>VLOOKUP(M5,M5:N9,2,FALSE)</f></c>");
     },
     {"O5单元格（“金额”）的公式=VLOOKUP(M5,M5:N9,2,FALSE)没有保存计算结果"},
     {"Cell O5 (金额) holds the formula =VLOOKUP(M5,M5:N9,2,FALSE), saved without its result"}},
    {"unknown-title",
     [](const ScratchDir& d) {
       // Differs from the template's title by the missing last two characters and by a trailing
       // space, which the detail has to make visible as a marker.
       WriteVatWorkbook(d.File("a.xlsx"), {{1, 1, u"增值税发票 "}});
       return Quoted(d.File("a.xlsx"));
     },
     {"当前工作表“发票”中，A1单元格的内容是“增值税发票[空格]”", "“增值税发票数据”"},
     {"A1 of the active sheet '发票' holds '增值税发票[space]'", "增值税发票数据"}},
    // The workbook saved with a sheet of notes active: the detail names the
    // sheet that holds the title, in every format (LibreOffice's .ods and
    // .xls of openpyxl's .xlsx; an XML Spreadsheet 2003 written here).
    {"unknown-title",
     [](const ScratchDir&) {
       return Quoted(WriterFixture("spreadsheet/xlsx/fixtures/wrong-active-sheet.xlsx"));
     },
     {"当前工作表“说明”中，A1单元格的内容是“填写说明”，不是模板标题。工作表“发票”的A1是“增值税发票"
      "数"
      "据”：请选中该工作表后保存"},
     {"Cell A1 of sheet '发票' holds '增值税发票数据': select that sheet, save"}},
    {"unknown-title",
     [](const ScratchDir&) {
       return Quoted(WriterFixture("spreadsheet/ods/fixtures/lo-wrong-active-sheet.ods"));
     },
     {"工作表“发票”的A1是“增值税发票数据”：请选中该工作表后保存"},
     {"Cell A1 of sheet '发票' holds '增值税发票数据'"}},
    {"unknown-title",
     [](const ScratchDir&) {
       return Quoted(WriterFixture("spreadsheet/xls/fixtures/lo-wrong-active-sheet.xls"));
     },
     {"工作表“发票”的A1是“增值税发票数据”：请选中该工作表后保存"},
     {"Cell A1 of sheet '发票' holds '增值税发票数据'"}},
    {"unknown-title",
     [](const ScratchDir& d) {
       // The XML names no active sheet, and the title is on the third one, so the search has to
       // get past an empty sheet. It is the freight title, which shows that the search isn't held
       // to VAT invoices.
       WriteWholeFile(
           d.File("a.xml"),
           "<?xml version=\"1.0\"?><Workbook "
           "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
           "<Worksheet ss:Name=\"说明\"><Table><Row><Cell><Data "
           "ss:Type=\"String\">填写说明</Data></Cell></Row></Table></Worksheet>"
           "<Worksheet ss:Name=\"空白\"><Table/></Worksheet>"
           "<Worksheet ss:Name=\"运输\"><Table><Row><Cell><Data ss:Type=\"String\">"
           "货物运输业增值税专用发票</Data></Cell></Row></Table></Worksheet></Workbook>");
       return Quoted(d.File("a.xml"));
     },
     {"工作表“运输”的A1是“货物运输业增值税专用发票”：请选中该工作表后保存"},
     {"Cell A1 of sheet '运输' holds '货物运输业增值税专用发票'"}},
    {"header-mismatch",
     [](const ScratchDir& d) {
       // Two wrong headers, both expected in one detail: C4 has another text, while P4 differs
       // only by a trailing space and is explained as such.
       WriteVatWorkbook(d.File("a.xlsx"), {{4, 3, u"税号"}, {4, 16, u"税率 "}});
       return Quoted(d.File("a.xlsx"));
     },
     {"第4行的表头与“增值税发票数据”模板不一致：C4应为“购方税号”，实际为“税号”；P4应为“税率”，实际"
      "为“税率[空格]”（多了空格）"},
     {"C4 should be '购方税号' but holds '税号'; P4 should be '税率' but holds '税率[space]' "
      "(extra spaces)"}},
    {"no-invoice-rows",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"), {}, 4);
       return Quoted(d.File("a.xlsx"));
     },
     {"没有发票数据", "从第5行开始填写"},
     {"no invoice rows", "starts in row 5"}},
    {"field-too-long",
     [](const ScratchDir& d) {
       // 51 characters at two bytes each make 102, just over the limit of 100; 50 would fit
       // exactly. In UTF-8 the same text would take 153 bytes, so the count isn't the UTF-8 size.
       WriteVatWorkbook(d.File("a.xlsx"), {{5, 2, std::u16string(51, u'公')}});
       return Quoted(d.File("a.xlsx"));
     },
     {"B5单元格（“购方企业名称”）的内容有102个字节，超过了该列的上限100个字节（一个汉字占两个字节"},
     {"Cell B5 (购方企业名称) takes 102 bytes, more than the column's limit of 100 (a Chinese "
      "character takes two bytes"}},
    {"name-missing",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"), {{5, 2, u""}});
       return Quoted(d.File("a.xlsx"));
     },
     {"B5单元格（“购方企业名称”）为空。第5行是第一张发票的第一行"},
     {"Cell B5 (购方企业名称) is empty. Row 5 is the first row of the first invoice"}},
    {"output-folder-missing",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"));
       // The folder "gone" is never made: the run has to report it, not create it.
       return Quoted(d.File("a.xlsx")) + " -o " + Quoted(d.File("gone/a.xml"));
     },
     {"无法保存XML文件“{dir}/gone/a.xml”：文件夹“{dir}/gone”不存在"},
     {"the folder '{dir}/gone' does not exist"}},
    {"output-is-workbook",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"));
       return Quoted(d.File("a.xlsx")) + " -o " + Quoted(d.File("a.xlsx"));
     },
     {"与要转换的表格是同一个文件"},
     {"is the workbook being converted"}},
    {"output-disk-full",
     [](const ScratchDir& d) {
       WriteVatWorkbook(d.File("a.xlsx"));
       // On Linux every write to /dev/full fails with "no space left", which gives a full disk
       // without filling one.
       return Quoted(d.File("a.xlsx")) + " -o /dev/full";
     },
     {"磁盘空间已满"},
     {"The disk is full"}},
};

std::string WithDir(std::string text, const std::string& dir) {
  // Each search starts again from the beginning, so `dir` must not itself contain "{dir}", or the
  // loop would never end.
  for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
    text.replace(at, 5, dir);
  }
  return text;
}

TEST(CliWarnings, EachCauseHasItsCodeAndADetailInTheLocalesLanguage) {
  for (const Cause& cause : kCauses) {
    for (const char* locale : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
      // A new folder for each row and locale: many rows use the name a.xlsx, and no file of an
      // earlier run may be met by a later one.
      ScratchDir dir;
      const std::vector<std::string>& texts =
          std::string(locale).rfind("en", 0) == 0 ? cause.english : cause.chinese;
      // The code alone doesn't tell which row failed, as several share one; the first expected
      // text does.
      SCOPED_TRACE(std::string(cause.code) + " " + locale + " " + texts.front());
      // The files exist before the program starts, since `arrange` is evaluated as an argument of
      // the call.
      const std::string json = RunCliJson(dir, locale, cause.arrange(dir));
      // Matches the JSON as raw text, so the program has to write the key and value without a
      // space after the colon.
      EXPECT_NE(json.find("\"code\":\"" + std::string(cause.code) + "\""), std::string::npos)
          << json;
      for (const std::string& text : texts) {
        // Looks through the whole output, in no set order. Chinese characters and slashes have to
        // stand in the JSON unescaped for the texts to match.
        EXPECT_NE(json.find(WithDir(text, dir.path().string())), std::string::npos) << json;
      }
    }
  }
}

}  // namespace
