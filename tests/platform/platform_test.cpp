// Files by UTF-8 path, read as bytes, told apart by identity; scratch files
// that leave nothing behind; code page text decoded alike on both systems.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/pages.h"
#include "platform/replacement_file.h"
#ifdef _WIN32
#include "platform/windows_text.h"
#endif
#include "support/scratch_dir.h"
#include "support/test_paths.h"

namespace {

using tuvo::platform::FileStatus;
using tuvo::platform::InputFile;
using tuvo::platform::StatusOf;
using tuvo::testing::FsPath;
using tuvo::testing::ScratchDir;

std::string ReadAll(InputFile& file) {
  std::string bytes;
  char buffer[3];  // several reads, each short
  while (true) {
    const std::int64_t n = file.Read(buffer, sizeof buffer);
    if (n <= 0) {
      EXPECT_EQ(n, 0) << file.error().text;
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// A Chinese folder and file name, whatever the ANSI code page; the bytes as
// they are (a text-mode read would turn CR LF into LF and stop at 0x1A).
TEST(Files, ReadAFileByAChinesePathAsBytes) {
  ScratchDir dir;
  std::filesystem::create_directory(
      FsPath(dir.File("\xE5\x8F\x91\xE7\xA5\xA8 \xE6\x95\xB0\xE6\x8D\xAE")));
  const std::string path =
      dir.File("\xE5\x8F\x91\xE7\xA5\xA8 \xE6\x95\xB0\xE6\x8D\xAE/\xE5\xA2\x9E\xE5\x80\xBC.xls");
  const std::string bytes(
      "a\r\nb\x1A"
      "c\n\0d",
      9);
  tuvo::testing::WriteWholeFile(path, bytes);
  InputFile file;
  ASSERT_TRUE(file.Open(path)) << file.error().text;
  const std::optional<FileStatus> status = file.Status();
  ASSERT_TRUE(status) << file.error().text;
  EXPECT_TRUE(status->regular);
  EXPECT_EQ(status->size, bytes.size());
  EXPECT_EQ(ReadAll(file), bytes);
}

TEST(Files, AMissingFileSaysWhy) {
  ScratchDir dir;
  InputFile file;
  EXPECT_FALSE(file.Open(dir.File("missing.xlsx")));
  EXPECT_EQ(file.error().text, "No such file or directory");
  EXPECT_EQ(file.error().kind, tuvo::platform::SystemError::Kind::kMissing);
  tuvo::platform::SystemError error;
  EXPECT_FALSE(StatusOf(dir.File("missing/book.xlsx"), &error));
  EXPECT_EQ(error.text, "No such file or directory");
  EXPECT_EQ(error.kind, tuvo::platform::SystemError::Kind::kMissing);
}

// Two paths of one file have one identity; two files never share one (on
// Windows the C library's inode number is 0 for every file).
TEST(Files, IdentityTellsFilesApart) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  tuvo::testing::WriteWholeFile(dir.File("a.xlsx"), "a");
  tuvo::testing::WriteWholeFile(dir.File("b.xlsx"), "a");
  const std::optional<FileStatus> a = StatusOf(dir.File("a.xlsx"));
  const std::optional<FileStatus> a_again = StatusOf(dir.File("sub/../a.xlsx"));
  const std::optional<FileStatus> b = StatusOf(dir.File("b.xlsx"));
  const std::optional<FileStatus> folder = StatusOf(dir.File("sub"));
  ASSERT_TRUE(a && a_again && b && folder);
  EXPECT_EQ(a->id, a_again->id);
  EXPECT_NE(a->id, b->id);
  EXPECT_TRUE(folder->folder);
  EXPECT_FALSE(folder->regular);
}

// Rows kept beyond memory: appended in pieces, read back from any offset, and
// nothing left in the folder for temporary files once closed.
TEST(Files, AScratchFileKeepsItsBytesAndLeavesNothing) {
  ScratchDir temp;
  const std::filesystem::path folder = temp.path();
#ifdef _WIN32
  const std::wstring variable = L"TMP=" + folder.wstring();
  _wputenv(variable.c_str());
#else
  setenv("TMPDIR", folder.c_str(), 1);
#endif
  {
    tuvo::platform::ScratchFile file;
    ASSERT_TRUE(file.Create()) << file.error().text;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
      const std::string piece = "row " + std::to_string(i) + "\r\n\x1A";
      ASSERT_TRUE(file.Append(piece.data(), piece.size())) << file.error().text;
      expected += piece;
    }
    EXPECT_EQ(file.size(), expected.size());
    std::string middle(100, '\0');
    ASSERT_EQ(file.ReadAt(5000, middle.data(), middle.size()), 100) << file.error().text;
    EXPECT_EQ(middle, expected.substr(5000, 100));
    char past_end[4];
    EXPECT_EQ(file.ReadAt(expected.size(), past_end, sizeof past_end), 0);
    const char more[] = "after reading";
    ASSERT_TRUE(file.Append(more, sizeof more - 1));
    std::string tail(sizeof more - 1, '\0');
    ASSERT_EQ(file.ReadAt(expected.size(), tail.data(), tail.size()),
              static_cast<std::int64_t>(tail.size()));
    EXPECT_EQ(tail, "after reading");
  }
#ifdef _WIN32
  _wputenv(L"TMP=");
#else
  unsetenv("TMPDIR");
#endif
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A path is judged by its text: what Windows reserves or forbids there,
// nothing on Linux.
TEST(Names, DeviceNamesAndForbiddenCharactersAreToldByTheirText) {
  using tuvo::platform::FileProblem;
  struct Case {
    const char* path;
    FileProblem windows;  // kNone: a name Windows takes
    const char* subject;
  };
  const Case cases[] = {
      {"out.xml", FileProblem::kNone, ""},
      {"C:\\data\\out.xml", FileProblem::kNone, ""},
      {"\\\\server\\share\\out.xml", FileProblem::kNone, ""},
      {"../console.xml", FileProblem::kNone, ""},
      {"COM10.xml", FileProblem::kNone, ""},
      {"LPT0", FileProblem::kNone, ""},
      {"\\\\?\\C:\\aux.xml", FileProblem::kNone, ""},
      {"aux.xml", FileProblem::kReservedName, "aux.xml"},
      {"Nul", FileProblem::kReservedName, "Nul"},
      {"d:\\con.tar.gz", FileProblem::kReservedName, "con.tar.gz"},
      {"Com7 .xml", FileProblem::kReservedName, "Com7 .xml"},
      {"LPT9/out.xml", FileProblem::kReservedName, "LPT9"},
      {"a<b.xml", FileProblem::kForbiddenCharacter, "<"},
      {"C:\\x\\y:z.xml", FileProblem::kForbiddenCharacter, ":"},
      {"tab\t.xml", FileProblem::kForbiddenCharacter, "\t"},
      {"out.xml.", FileProblem::kForbiddenCharacter, "out.xml."},
      {"folder \\out.xml", FileProblem::kForbiddenCharacter, "folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<tuvo::platform::FileError> problem = tuvo::platform::NameProblemOf(c.path);
#ifdef _WIN32
    if (c.windows == FileProblem::kNone) {
      EXPECT_FALSE(problem.has_value()) << problem->what();
    } else {
      ASSERT_TRUE(problem.has_value());
      EXPECT_EQ(problem->problem(), c.windows);
      EXPECT_EQ(problem->subject(), c.subject);
      EXPECT_NE(std::string(problem->what()).find(c.path), std::string::npos) << problem->what();
    }
#else
    EXPECT_FALSE(problem.has_value());
#endif
  }
}

#ifdef _WIN32
// Paths past the system's old limit go in the \\?\ form, made absolute.
TEST(Names, LongPathsTakeTheFormWithoutALimit) {
  const std::string folder = std::string(150, 'a') + "\\" + std::string(150, 'b');
  EXPECT_EQ(tuvo::platform::WidePath("C:\\" + folder + "\\.\\x.xml"),
            L"\\\\?\\C:\\" + tuvo::platform::Widen(folder) + L"\\x.xml");
  EXPECT_EQ(tuvo::platform::WidePath("\\\\server\\share\\" + folder),
            L"\\\\?\\UNC\\server\\share\\" + tuvo::platform::Widen(folder));
  EXPECT_EQ(tuvo::platform::WidePath("C:/short/x.xml"), L"C:/short/x.xml");
  ScratchDir dir;
  const std::string deep = dir.File(std::string(120, 'c') + "/" + std::string(120, 'd'));
  std::filesystem::create_directories(tuvo::platform::WidePath(deep));
  const std::string file = deep + "/" + std::string(60, 'e') + ".xml";
  tuvo::platform::ReplacementFile out;
  out.Create(file, {});
  out.Write("long", 4);
  out.Commit();
  InputFile in;
  ASSERT_TRUE(in.Open(file)) << in.error().text;
  EXPECT_EQ(ReadAll(in), "long");
}
#endif

TEST(Pages, AreWritableAndGivenBack) {
  const std::size_t size = 3 * 65536 + 17;
  auto* pages = static_cast<unsigned char*>(tuvo::platform::AllocatePages(size));
  ASSERT_NE(pages, nullptr);
  pages[0] = 1;
  pages[size - 1] = 2;
  EXPECT_EQ(pages[0] + pages[size - 1], 3);
  tuvo::platform::FreePages(pages, size);
}

std::u16string Decode(std::uint16_t code_page, const std::string& bytes) {
  tuvo::platform::CodePageDecoder decoder(code_page);
  EXPECT_TRUE(decoder.supported()) << code_page;
  std::u16string out;
  decoder.Append({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, out);
  return out;
}

// The same characters from the C library's tables and from Windows' own; a
// byte that starts no valid character is one U+FFFD and decoding goes on.
TEST(CodePage, DecodesAlikeOnBothSystems) {
  EXPECT_EQ(Decode(936, "\xB7\xA2\xC6\xB1 A"), u"\u53D1\u7968 A");
  EXPECT_EQ(Decode(936,
                   "\x81\x20"
                   "b"),
            u"\uFFFD b");
  EXPECT_EQ(Decode(1252, "caf\xE9 \x80"), u"caf\u00E9 \u20AC");
  EXPECT_EQ(Decode(0x8000, "\x8E"), u"\u00E9");                 // Macintosh Roman
  EXPECT_EQ(Decode(950, "\xA4\xA4\xA4\xE5"), u"\u4E2D\u6587");  // Big5
}

#ifndef _WIN32
using tuvo::platform::FileError;
using tuvo::platform::FileProblem;
using tuvo::platform::ReplacementFile;
using tuvo::testing::NamesIn;
using tuvo::testing::ReadWholeFile;
using tuvo::testing::WriteWholeFile;

void WriteAndCommit(const std::string& target, const std::string& text) {
  ReplacementFile file;
  file.Create(target, "/nonexistent/book.xlsx");
  file.Write(text.data(), text.size());
  file.Commit();
}

// A file this user may not write is not replaced, as an editor or cp would
// not (for root: a file without any write permission), although the folder
// would allow the rename.
TEST(ReplacementFile, ReadOnlyTargetIsRefusedAndKept) {
  const ScratchDir dir;
  const std::string target = dir.File("out.xml");
  WriteWholeFile(target, "kept");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  try {
    WriteAndCommit(target, "new");
    ADD_FAILURE() << "replaced";
  } catch (const FileError& error) {
    EXPECT_EQ(error.problem(), FileProblem::kReadOnly);
    EXPECT_NE(std::string(error.what()).find("read-only"), std::string::npos) << error.what();
  }
  EXPECT_EQ(ReadWholeFile(target), "kept");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.xml"});
}

// The document goes into the folder that was opened when it was begun, even
// when that folder is moved and a link put in its place meanwhile.
TEST(ReplacementFile, PutsTheFileInTheFolderOpenedFirst) {
  const ScratchDir dir;
  std::filesystem::create_directory(FsPath(dir.File("a")));
  std::filesystem::create_directory(FsPath(dir.File("elsewhere")));
  ReplacementFile file;
  file.Create(dir.File("a/out.xml"), "/nonexistent/book.xlsx");
  file.Write("doc", 3);
  std::filesystem::rename(FsPath(dir.File("a")), FsPath(dir.File("b")));
  std::filesystem::create_directory_symlink(FsPath(dir.File("elsewhere")), FsPath(dir.File("a")));
  file.Commit();
  EXPECT_EQ(ReadWholeFile(dir.File("b/out.xml")), "doc");
  EXPECT_TRUE(NamesIn(FsPath(dir.File("elsewhere"))).empty());
}

// A hidden file of the target that no living run holds is what a killed run
// left: the next run removes it, and nothing else.
TEST(ReplacementFile, RemovesOnlyWhatAKilledRunLeft) {
  const ScratchDir dir;
  for (const char* name : {".out.xml.abc123.tmp", ".out.xml.held99.tmp", ".out.xml.ABC123.tmp",
                           ".other.xml.abc123.tmp", ".out.xml.abc12.tmp"}) {
    WriteWholeFile(dir.File(name), "left");
  }
  const int held = ::open(dir.File(".out.xml.held99.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // a run that is still going
  WriteAndCommit(dir.File("out.xml"), "doc");
  ::close(held);
  EXPECT_EQ(NamesIn(dir.path()),
            (std::vector<std::string>{".other.xml.abc123.tmp", ".out.xml.ABC123.tmp",
                                      ".out.xml.abc12.tmp", ".out.xml.held99.tmp", "out.xml"}));
}
#endif

}  // namespace
