// What a real Windows holds the program to and Wine lets through: the
// attributes of the files it writes, names Windows reserves or forbids, a
// file held open by another program, a run killed part way, Chinese names
// for a template and an output folder. The real tuvo-cli.exe (TUVO_CLI_PATH)
// is started with CreateProcessW, its standard output and error in files.
#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows_text.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using tuvo::platform::Narrow;
using tuvo::platform::Widen;
using tuvo::testing::NamesIn;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;
using tuvo::testing::WriteWholeFile;

// "转换成功!", the first line of a success.
const std::string kSuccess = "\xE8\xBD\xAC\xE6\x8D\xA2\xE6\x88\x90\xE5\x8A\x9F!";

struct Outcome {
  DWORD status = 0;
  std::string out;  // as UTF-8 (the program writes the ANSI code page to a file)
  std::string err;
};

// Text in the ANSI code page as UTF-8.
std::string FromAnsi(const std::string& bytes) {
  const int n =
      MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return Narrow(wide);
}

HANDLE Inheritable(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The program's standard output and error go to files of their own folder,
// out of the folders the tests look at; each run has new ones.
struct Started {
  PROCESS_INFORMATION process{};
  std::string out;
  std::string err;
};

const ScratchDir& Logs() {
  static const ScratchDir logs;
  return logs;
}

// Starts tuvo-cli.exe with `args` (each one quoted) in `dir`.
Started Start(const ScratchDir& dir, const std::vector<std::string>& args) {
  static int runs = 0;
  ++runs;
  Started started;
  started.out = Logs().File("stdout-" + std::to_string(runs) + ".txt");
  started.err = Logs().File("stderr-" + std::to_string(runs) + ".txt");
  std::wstring line = L"\"" + Widen(TUVO_CLI_PATH) + L"\"";
  for (const std::string& arg : args) {
    line += L" \"";
    for (const wchar_t c : Widen(arg))
      line += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    line += L"\"";
  }
  const HANDLE out = Inheritable(started.out);
  const HANDLE err = Inheritable(started.err);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring folder = dir.path().wstring();
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, folder.c_str(), &startup, &started.process));
  CloseHandle(out);
  CloseHandle(err);
  return started;
}

Outcome Finish(const Started& started) {
  WaitForSingleObject(started.process.hProcess, INFINITE);
  Outcome run;
  GetExitCodeProcess(started.process.hProcess, &run.status);
  CloseHandle(started.process.hProcess);
  CloseHandle(started.process.hThread);
  run.out = FromAnsi(ReadWholeFile(started.out).value_or(""));
  run.err = FromAnsi(ReadWholeFile(started.err).value_or(""));
  return run;
}

Outcome RunCli(const ScratchDir& dir, const std::vector<std::string>& args) {
  return Finish(Start(dir, args));
}

// A VAT workbook of `rows` invoices.
void WriteWorkbook(const std::string& path, int rows) {
  const tuvo::testing::SheetTemplate& layout = tuvo::testing::VatSheet();
  tuvo::testing::WorkbookWriter writer(path, {.inline_strings = true});
  lxw_worksheet* sheet = writer.AddSheet("Sheet1");
  const auto put = [&](int row, int column, const std::string& text) {
    worksheet_write_string(sheet, static_cast<lxw_row_t>(row - 1),
                           static_cast<lxw_col_t>(column - 1), text.c_str(), nullptr);
  };
  put(1, 1, tuvo::testing::ToUtf8(layout.title));
  for (int c = 1; c <= layout.columns(); ++c) {
    put(layout.header_row, c, tuvo::testing::ToUtf8(layout.headers[c - 1]));
  }
  for (int r = layout.first_data_row; r < layout.first_data_row + rows; ++r) {
    for (int c = 1; c <= layout.columns(); ++c) put(r, c, c == 1 ? "D" + std::to_string(r) : "1");
  }
  writer.Close();
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

TEST(CliWindows, ADocumentIsVisibleAndAReplacedFileKeepsItsOtherAttributes) {
  ScratchDir dir;
  WriteWorkbook(dir.File("book.xlsx"), 2);
  Outcome run = RunCli(dir, {"convert", "book.xlsx", "-o", "new.xml"});
  EXPECT_EQ(run.status, 0u) << run.err;
  const DWORD fresh = AttributesOf(dir.File("new.xml"));
  EXPECT_EQ(fresh & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(fresh & FILE_ATTRIBUTE_ARCHIVE, 0u);

  // Hidden as an earlier version left its documents, and marked not to be indexed.
  WriteWholeFile(dir.File("old.xml"), "yesterday");
  ASSERT_TRUE(SetFileAttributesW(Widen(dir.File("old.xml")).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  const DWORD before = AttributesOf(dir.File("old.xml"));
  run = RunCli(dir, {"convert", "book.xlsx", "-o", "old.xml"});
  EXPECT_EQ(run.status, 0u) << run.err;
  const DWORD after = AttributesOf(dir.File("old.xml"));
  EXPECT_EQ(after & FILE_ATTRIBUTE_HIDDEN, 0u);
  // What the file system keeps of the rest is kept (Wine keeps hidden alone).
  EXPECT_EQ(after & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
            before & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  EXPECT_EQ(ReadWholeFile(dir.File("old.xml")), ReadWholeFile(dir.File("new.xml")));
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "new.xml", "old.xml"}));
}

TEST(CliWindows, AReadOnlyTargetIsRefusedAndLeftAsItWas) {
  ScratchDir dir;
  WriteWorkbook(dir.File("book.xlsx"), 2);
  WriteWholeFile(dir.File("kept.xml"), "kept");
  ASSERT_TRUE(SetFileAttributesW(Widen(dir.File("kept.xml")).c_str(), FILE_ATTRIBUTE_READONLY));
  const Outcome run = RunCli(dir, {"convert", "book.xlsx", "-o", "kept.xml"});
  EXPECT_EQ(run.status, 1u);
  EXPECT_THAT(run.err, HasSubstr("\xE5\x8F\xAA\xE8\xAF\xBB"));  // "只读"
  EXPECT_THAT(run.out, Not(HasSubstr(kSuccess)));
  SetFileAttributesW(Widen(dir.File("kept.xml")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadWholeFile(dir.File("kept.xml")), "kept");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "kept.xml"}));
}

TEST(CliWindows, ReservedNamesAndForbiddenCharactersAreRefusedBeforeTheConversion) {
  struct Case {
    const char* output;
    const char* named;  // what the detail names
  };
  const Case cases[] = {
      {"aux.xml", "aux.xml"},
      {"NUL.xml", "NUL.xml"},
      {"COM1", "COM1"},
      {"con", "con"},
      {"lpt1.xml", "lpt1.xml"},
      {"Prn.tar.xml", "Prn.tar.xml"},
      {"com9 .xml", "com9 .xml"},
      {"sub/CON/out.xml", "CON"},
      {"bad<name>.xml", "<"},
      {"a|b.xml", "|"},
      {"q?.xml", "?"},
      {"star*.xml", "*"},
      {"quote\".xml", "\""},
      {"ab:c.xml", ":"},
      {"dot.xml.", "dot.xml."},
  };
  ScratchDir dir;
  WriteWorkbook(dir.File("book.xlsx"), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome run = RunCli(dir, {"convert", "book.xlsx", "-o", c.output});
    EXPECT_EQ(run.status, 1u);
    EXPECT_THAT(run.out, Not(HasSubstr(kSuccess)));
    EXPECT_THAT(run.err, HasSubstr(std::string("\xE2\x80\x9C") + c.named));  // “NAME
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"book.xlsx"});
  }
}

TEST(CliWindows, ATargetHeldOpenByAnotherProgramIsNamedAsSuch) {
  ScratchDir dir;
  WriteWorkbook(dir.File("book.xlsx"), 2);
  WriteWholeFile(dir.File("held.xml"), "held");
  // As the tax software or an editor holds it: no sharing at all.
  const HANDLE held = CreateFileW(Widen(dir.File("held.xml")).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome run = RunCli(dir, {"convert", "book.xlsx", "-o", "held.xml"});
  CloseHandle(held);
  EXPECT_EQ(run.status, 1u);
  EXPECT_THAT(run.err, HasSubstr("\xE8\xA2\xAB\xE5\x85\xB6\xE4\xBB\x96\xE7\xA8\x8B\xE5\xBA\x8F\xE6"
                                 "\x89\x93\xE5\xBC\x80"));  // "被其他程序打开"
  EXPECT_THAT(run.err, HasSubstr("held.xml"));
  EXPECT_EQ(ReadWholeFile(dir.File("held.xml")), "held");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "held.xml"}));
}

// Wherever the run is stopped (at once, once its new file exists, later),
// the target is as it was and nothing is left beside it.
TEST(CliWindows, ARunKilledAtAnyPointLeavesNothing) {
  ScratchDir books;
  WriteWorkbook(books.File("big.xlsx"), 40'000);
  for (const int wait_ms : {0, -1, 300, 1500}) {
    SCOPED_TRACE(wait_ms);
    ScratchDir dir;
    WriteWholeFile(dir.File("out.xml"), "the good file of yesterday");
    const Started started = Start(dir, {"convert", books.File("big.xlsx"), "-o", "out.xml"});
    if (wait_ms < 0) {  // until the new file is there, or the run has ended
      for (int i = 0; i < 2000 && NamesIn(dir.path()).size() < 2; ++i) {
        if (WaitForSingleObject(started.process.hProcess, 5) == WAIT_OBJECT_0) break;
      }
    } else {
      WaitForSingleObject(started.process.hProcess, static_cast<DWORD>(wait_ms));
    }
    TerminateProcess(started.process.hProcess, 9);
    const Outcome run = Finish(started);
    const std::optional<std::string> out = ReadWholeFile(dir.File("out.xml"));
    ASSERT_TRUE(out.has_value());
    if (run.status == 0) {
      EXPECT_EQ(out->rfind("<?xml", 0), 0u);  // finished before the kill
    } else {
      EXPECT_EQ(*out, "the good file of yesterday");
    }
    // The system deletes a file marked for deletion when the last handle of
    // the killed process is closed, which Wine does a moment after the process
    // is signalled: a file of ours that stays for seconds is a leftover.
    for (int i = 0; i < 100 && NamesIn(dir.path()).size() > 1; ++i) Sleep(50);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.xml"});
  }
}

TEST(CliWindows, AChineseTemplateNameAndAChineseOutputFolder) {
  ScratchDir dir;
  const std::string name =
      "\xE8\xB4\xA7\xE8\xBF\x90\xE7\xA9\xBA\xE7\x99\xBD.xlsx";  // "货运空白.xlsx"
  Outcome run = RunCli(dir, {"template", "freight", "-o", name});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_TRUE(ReadWholeFile(dir.File(name)).has_value());
  // Where the template cannot be written, nothing is left, and the clerk reads why.
  run = RunCli(dir, {"template", "vehicle", "-o", "missing/" + name});
  EXPECT_EQ(run.status, 1u);
  EXPECT_THAT(run.err, Not(HasSubstr("[ERROR]")));
  EXPECT_THAT(run.err, HasSubstr("missing"));

  // A name the system refuses: the cause, in a template's words.
  run = RunCli(dir, {"template", "vat", "-o", "aux.xlsx"});
  EXPECT_EQ(run.status, 1u);
  EXPECT_THAT(run.err, HasSubstr("\xE2\x80\x9C"
                                 "aux.xlsx"));  // “aux.xlsx
  EXPECT_THAT(run.err, Not(HasSubstr("XML")));

  const std::string folder = "\xE6\x89\xB9\xE9\x87\x8F";  // "批量"
  ASSERT_TRUE(CreateDirectoryW(Widen(dir.File(folder)).c_str(), nullptr));
  WriteWorkbook(dir.File("book.xlsx"), 2);
  run = RunCli(dir, {"convert", "book.xlsx", "--output-dir", folder});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(NamesIn(dir.path() / Widen(folder)), std::vector<std::string>{"book.xml"});
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx", folder, name}));
}

}  // namespace
