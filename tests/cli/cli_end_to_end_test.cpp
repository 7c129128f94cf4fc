// tuvo-cli, the real program, on workbooks that a real writer made: each
// template gives the document the engine's tests expect, and a file that is
// not a workbook ends with the fault message and its cause.
#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/causes.h"
#include "engine/messages.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#endif
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_paths.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"

namespace {

using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;
using tuvo::testing::SheetTemplate;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// `text` as one word of the shell's command line.
std::string Quote(const std::string& text) {
#ifdef _WIN32
  return "\"" + text + "\"";
#else
  return "'" + text + "'";
#endif
}

#ifdef _WIN32
// Text the program wrote to a file on Windows: in the console's code page
// (the ANSI code page without a console, 936 here) with CR LF
// (platform/command_line.h), taken back to the UTF-8 with LF that tests
// compare. Any other bytes, a line feed without its CR, fail the test.
std::string TextOfRedirected(const std::string& bytes) {
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = GetACP();
  EXPECT_EQ(code_page, 936u);
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, 0);
  EXPECT_TRUE(bytes.empty() || n > 0) << bytes;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  const std::string utf8 = tuvo::platform::Narrow(wide);
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\n') {
      EXPECT_TRUE(i > 0 && utf8[i - 1] == '\r') << "a line feed without CR";
    }
    if (utf8[i] != '\r' || i + 1 >= utf8.size() || utf8[i + 1] != '\n') text += utf8[i];
  }
  return text;
}
#endif

// On Windows standard output and error are taken back from the console's
// code page, except standard output with --json, which is UTF-8 as it is.
Outcome RunCli(const ScratchDir& dir, const std::string& args) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string command =
      Quote(TUVO_CLI_PATH) + " " + args + " >" + Quote(out) + " 2>" + Quote(err);
#ifdef _WIN32
  // cmd.exe: the whole line quoted once more; the status is the program's exit code.
  const int status = _wsystem(tuvo::testing::FsPath("\"" + command + "\"").c_str());
  std::string out_text = ReadWholeFile(out).value_or("");
  if (args.find("--json") == std::string::npos) out_text = TextOfRedirected(out_text);
  return {status, out_text, TextOfRedirected(ReadWholeFile(err).value_or(""))};
#else
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, ReadWholeFile(out).value_or(""), ReadWholeFile(err).value_or("")};
#endif
}

// The template's title and header, and one data row of cells that name themselves.
void WriteMarkedWorkbook(const std::string& path, const SheetTemplate& layout) {
  tuvo::testing::WorkbookWriter writer(path);
  lxw_worksheet* sheet = writer.AddSheet("Sheet1");
  const auto put = [&](std::int32_t row, int column, const std::u16string& text) {
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                           static_cast<lxw_col_t>(column - 1), tuvo::testing::ToUtf8(text).c_str(),
                           nullptr);
  };
  put(1, 1, layout.title);
  for (int c = 1; c <= layout.columns(); ++c) put(layout.header_row, c, layout.headers[c - 1]);
  for (int c = 1; c <= layout.columns(); ++c)
    put(layout.first_data_row, c, tuvo::testing::Mark(layout.first_data_row, c));
  writer.Close();
}

TEST(CliEndToEnd, EachTemplateGivesItsDocument) {
  for (const SheetTemplate* layout : {&tuvo::testing::VatSheet(), &tuvo::testing::FreightSheet(),
                                      &tuvo::testing::VehicleSheet()}) {
    ScratchDir dir;
    const std::string workbook = dir.File(std::string(layout->name) + ".xlsx");
    WriteMarkedWorkbook(workbook, *layout);
    const Outcome run = RunCli(dir, "convert " + Quote(workbook));
    EXPECT_EQ(run.status, 0) << layout->name << ": " << run.err;
    const std::string xml = dir.File(std::string(layout->name) + ".xml");
    EXPECT_EQ(run.out.rfind(tuvo::messages::Summary(1, xml) + "\n共1张发票", 0), 0u) << run.out;
    EXPECT_EQ(ReadWholeFile(xml), tuvo::testing::OneMarkedDocument(layout->kind)) << layout->name;
  }
}

#ifndef _WIN32
// Standard output that takes nothing (/dev/full) fails every command that
// writes there, as a full disk fails a file: exit 1, the fault and its cause
// (the disk is full) on standard error, and no success said.
TEST(CliEndToEnd, StandardOutputThatTakesNothingFailsTheRun) {
  ScratchDir dir;
  const std::string workbook = dir.File("vat.xlsx");
  WriteMarkedWorkbook(workbook, tuvo::testing::VatSheet());
  for (const std::string& args :
       {"convert " + Quote(workbook) + " -o -", "convert --json " + Quote(workbook),
        "cells " + Quote(workbook), "cells --json --rows 1-2147483647 " + Quote(workbook),
        "check " + Quote(workbook), "check --json " + Quote(workbook), std::string("--help")}) {
    SCOPED_TRACE(args);
    const std::string err = dir.File("stderr.txt");
    const int raw = std::system(
        (Quote(TUVO_CLI_PATH) + " " + args + " >/dev/full 2>" + Quote(err) + " </dev/null")
            .c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string said = ReadWholeFile(err).value_or("");
    const std::string fault(tuvo::lines::kFault);
    EXPECT_NE(said.find(fault.substr(0, fault.find('\n'))), std::string::npos) << said;
    EXPECT_NE(said.find("没有写完"), std::string::npos) << said;
    EXPECT_EQ(said.find("转换成功"), std::string::npos) << said;
  }
}
#endif

// Paths reach the program whole whatever the system's code page (on Windows
// main's arguments would lose the characters that the ANSI code page lacks).
TEST(CliEndToEnd, AWorkbookInAChineseFolderAndFileName) {
  ScratchDir dir;
  const std::string folder =
      dir.File("\xE5\x8F\x91\xE7\xA5\xA8 \xE6\x95\xB0\xE6\x8D\xAE");  // "发票 数据"
  std::filesystem::create_directory(tuvo::testing::FsPath(folder));
  const std::string made = dir.File("made.xlsx");
  WriteMarkedWorkbook(made, tuvo::testing::VatSheet());
  const std::string workbook =
      folder + "/\xE5\xA2\x9E\xE5\x80\xBC\xE7\xA8\x8E.xlsx";  // "增值税.xlsx"
  std::filesystem::rename(tuvo::testing::FsPath(made), tuvo::testing::FsPath(workbook));
  const Outcome run = RunCli(dir, "convert " + Quote(workbook));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string xml = folder + "/\xE5\xA2\x9E\xE5\x80\xBC\xE7\xA8\x8E.xml";
  EXPECT_EQ(run.out.rfind(tuvo::messages::Summary(1, xml) + "\n", 0), 0u) << run.out;
  EXPECT_EQ(ReadWholeFile(xml), tuvo::testing::OneMarkedDocument(tuvo::InvoiceKind::kVatInvoice));
}

TEST(CliEndToEnd, NotAWorkbookEndsWithTheFaultAndItsCause) {
  ScratchDir dir;
  const std::string path = dir.File("notes.xlsx");
  tuvo::testing::WriteWholeFile(path, "these are not invoices\n");
  const Outcome run = RunCli(dir, "convert --json " + Quote(path));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("{\"result\":-1,\"messages\":[\"文件读写失败!", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("notes.xlsx"), std::string::npos)
      << "the trace names the file: " << run.out;
  EXPECT_FALSE(ReadWholeFile(dir.File("notes.xml")));
}

}  // namespace
