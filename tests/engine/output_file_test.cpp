/*
 * Writes documents of different sizes through OutputFile and compares the bytes, names and modes
 * left on disk. A document goes through Open, then WriteLine and OverwriteAt, and reaches its
 * target with Complete; Discard or the end of the object's life drops it. The line counts in the
 * loops are chosen so that the same checks meet bytes still in the buffer, blocks already written
 * and blocks handed to the writer thread. Failures arrive as OutputFileError, with a problem to
 * test and a text naming the path.
 */
#include "engine/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/write_signals.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

using ::testing::HasSubstr;

// Each call adds one CR LF, and a line feed inside the text becomes CR LF too, while a lone
// carriage return stays as it is. The empty line therefore gives one CR LF and the line "\n" gives
// two, which with the end of the line before makes the four at the end.
TEST(OutputFile, EndsEveryLineAndEveryLineFeedWithCrLf) {
  ScratchDir dir;
  const std::string path = dir.File("out.xml");
  // Its 1000 bytes outlast the new document, so old text left behind the new end would show.
  WriteWholeFile(path, std::string(1000, 'o'));  // an older, longer file
  OutputFile out;
  out.Open(path, dir.File("workbook.xlsx"));
  out.WriteLine("<a>");
  out.WriteLine("  <b>one\ntwo</b>");  // a line feed inside a value
  out.WriteLine("carriage\rreturn alone");
  out.WriteLine("");
  out.WriteLine("\n");
  out.Complete();
  EXPECT_EQ(ReadWholeFile(path),
            "<a>\r\n  <b>one\r\ntwo</b>\r\ncarriage\rreturn alone\r\n\r\n\r\n\r\n");
}

TEST(OutputFile, WritesThreePartsAsTheOneLineTheyJoinInto) {
  // A line feed in any part, empty parts, and lines long enough to outgrow the
  // buffer, then the short ones again until the writer thread writes the
  // blocks, as three parts and joined: the same bytes.
  const std::string long_part(200'000, 'L');
  // The views own nothing: long_part has to live as long as the cases.
  struct Case {
    std::string_view first, second, third;
  };
  const Case cases[] = {
      {"<a>", "value", "</a>"},    {"<a>", "", "</a>"},          {"", "", ""},
      {"<a>", "one\ntwo", "</a>"}, {"\n<a>", "v", "</a>\n"},     {"<a>", "\n\n", ""},
      {"<a>", long_part, "</a>"},  {long_part, "\n", long_part},
  };
  ScratchDir dir;
  const std::string three_path = dir.File("three.xml");
  const std::string joined_path = dir.File("joined.xml");
  OutputFile three;
  OutputFile joined;
  three.Open(three_path, dir.File("workbook.xlsx"));
  joined.Open(joined_path, dir.File("workbook.xlsx"));
  std::string expected;
  // The first six cases are short. After one pass over all eight, only these repeat, since one
  // pass with the long ones is about 600 kB and 100,000 lines of that mix would fill several
  // gigabytes.
  const std::size_t short_cases = 6;
  for (std::size_t i = 0; i < 100'000; ++i) {
    const Case& c = cases[i < std::size(cases) ? i : i % short_cases];
    const std::string line = std::string(c.first) + std::string(c.second) + std::string(c.third);
    three.WriteLine(c.first, c.second, c.third);
    joined.WriteLine(line);
    // The expected bytes are worked out separately for the first pass only; the lines after it are
    // checked by comparing the two files.
    if (i < std::size(cases)) {
      std::string crlf;
      for (const char ch : line) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
      expected += crlf + "\r\n";
    }
  }
  three.Complete();
  joined.Complete();
  const std::string written = ReadWholeFile(three_path).value_or("");
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  // The two fallbacks differ, so two unreadable files do not count as equal. Comparing inside
  // EXPECT_TRUE keeps a failure from printing both files.
  EXPECT_TRUE(written == ReadWholeFile(joined_path).value_or("(none)"));
}

TEST(OutputFile, OverwritesInPlaceWhetherTheBytesAreStillBufferedOrAlreadyWritten) {
  // 10,000 lines: several blocks written out; 100,000: written by the writer thread.
  for (const int filler_lines : {0, 10'000, 100'000}) {
    SCOPED_TRACE(filler_lines);
    ScratchDir dir;
    const std::string path = dir.File("out.xml");
    OutputFile out;
    out.Open(path, dir.File("workbook.xlsx"));
    std::string expected;
    for (int i = 0; i < filler_lines + 10; ++i) {
      const std::string line = "line " + std::to_string(i) + " ............";
      out.WriteLine(line);
      expected += line + "\r\n";
    }
    out.OverwriteAt(12, "XYZ\r\n");
    // Has to land at the end of the document, not behind the bytes just overwritten.
    out.WriteLine("last");
    out.Complete();
    expected.replace(12, 5, "XYZ\r\n");
    expected += "last\r\n";
    EXPECT_EQ(ReadWholeFile(path), expected);
  }
}

#ifndef _WIN32
// The mask drops the file type bits and keeps the permissions. EXPECT is used because ASSERT
// cannot stand in a function that returns a value; if stat fails, the zeroed struct gives mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}
#endif

TEST(OutputFile, ReplacesTheTargetOnlyWhenTheDocumentIsComplete) {
  const std::string long_line(1000, 'x');
  // 3 lines: still buffered; 200: partly written out; 5,000: by the writer thread.
  for (const int lines : {3, 200, 5'000}) {
    for (const bool complete : {false, true}) {
      SCOPED_TRACE(std::to_string(lines) + (complete ? " completed" : " discarded"));
      ScratchDir dir;
      const std::string path = dir.File("out.xml");
      WriteWholeFile(path, "the good file of yesterday");
#ifndef _WIN32
      // A mode set explicitly, so that the check below shows it was carried over to the new file.
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
#endif
      std::string expected;
      {
        // The inner scope ends the object's life before the target is checked.
        OutputFile out;
        out.Open(path, dir.File("workbook.xlsx"));
        EXPECT_FALSE(out.in_place());
        for (int i = 0; i < lines; ++i) {
          out.WriteLine(long_line);
          expected += long_line + "\r\n";
        }
        out.OverwriteAt(0, "y");
        expected[0] = 'y';
        // Even with 5,000 lines, part of them already written out, a reader of the target still
        // sees the old file.
        EXPECT_EQ(ReadWholeFile(path), "the good file of yesterday");
        if (complete) out.Complete();
        // Without Complete, leaving the scope discards the document.
      }
      EXPECT_EQ(ReadWholeFile(path), complete ? expected : "the good file of yesterday");
#ifndef _WIN32
      EXPECT_EQ(ModeOf(path), 0640u);
#endif
      // No working file may be left beside the target, whether the document was completed or
      // dropped.
      EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.xml"});
    }
  }
}

TEST(OutputFile, CreatesNoFileUnlessComplete) {
  ScratchDir dir;
  OutputFile out;
  out.Open(dir.File("new.xml"), dir.File("workbook.xlsx"));
  out.WriteLine("<a>");
#ifdef _WIN32
  // Windows has no unnamed files: until then the document is a hidden file beside the target.
  EXPECT_EQ(NamesIn(dir.path()).size(), 1u);
  // rfind with position 0 can match only at the start, so this tests the prefix of the hidden
  // name.
  EXPECT_EQ(NamesIn(dir.path()).at(0).rfind(".new.xml.", 0), 0u);
#else
  EXPECT_TRUE(NamesIn(dir.path()).empty());
#endif
  out.Discard();
  EXPECT_TRUE(NamesIn(dir.path()).empty());
  // The same object can be opened again after Discard, and nothing of the dropped document carries
  // over.
  out.Open(dir.File("new.xml"), dir.File("workbook.xlsx"));
  out.WriteLine("<a>");
  out.Complete();
  EXPECT_EQ(ReadWholeFile(dir.File("new.xml")), "<a>\r\n");
}

// Symbolic links, a full device and a file-size limit: Linux only.
#ifndef _WIN32
TEST(OutputFile, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  const std::string real = dir.File("real/out.xml");
  WriteWholeFile(real, "old");
  const std::string link = dir.File("link.xml");
  // A relative link target is resolved from the folder of the link, not from the working
  // directory. Moving the finished document onto the link's own name would turn the link into a
  // plain file and leave the old text in real.
  std::filesystem::create_symlink("real/out.xml", link);
  OutputFile out;
  out.Open(link, dir.File("workbook.xlsx"));
  out.WriteLine("new");
  out.Complete();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadWholeFile(real), "new\r\n");
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"link.xml", "real"}));
}

TEST(OutputFile, ReportsAFailingWriteWithTheFileAndTheCause) {
  // /dev/full, a device, is written in place: small and large outputs fail
  // at Complete or at a later write, from the writer thread too.
  for (const int lines : {1, 5'000}) {
    SCOPED_TRACE(lines);
    OutputFile out;
    // The workbook path need not exist for Open to succeed.
    out.Open("/dev/full", "/nonexistent/workbook.xlsx");
    EXPECT_TRUE(out.in_place());
    const std::string line(1000, 'x');
    try {
      // One line of 1002 bytes stays in the buffer and fails only at Complete. 5,000 lines are
      // about 5 MB, so the error can surface in an earlier WriteLine.
      for (int i = 0; i < lines; ++i) out.WriteLine(line);
      out.Complete();
      FAIL() << "a write to /dev/full succeeded";
    } catch (const OutputFileError& error) {
      EXPECT_EQ(error.problem(), platform::FileProblem::kNoSpace);
      EXPECT_THAT(error.what(), HasSubstr("'/dev/full'"));
      EXPECT_THAT(error.what(), HasSubstr("No space left on device"));
    }
    // Discard must also be possible after a failed write.
    out.Discard();
  }
}

TEST(OutputFile, AFileSizeLimitIsAWriteFailureAndTheTargetStaysAsItWas) {
  ScratchDir dir;
  const std::string path = dir.File("out.xml");
  WriteWholeFile(path, "old");
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead.
  platform::IgnoreWriteSignals();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, to 1,048,576 bytes, so it can be raised again without
  // privileges. The document needs about five times as much.
  small.rlim_cur = 1 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    OutputFile out;
    out.Open(path, dir.File("workbook.xlsx"));
    const std::string line(1000, 'x');
    for (int i = 0; i < 5'000; ++i) out.WriteLine(line);
    out.Complete();
    // FAIL would return from the test here and leave the low limit in force for the tests after
    // it; ADD_FAILURE goes on to the line that restores it.
    ADD_FAILURE() << "a write past the file-size limit succeeded";
  } catch (const OutputFileError& error) {
    EXPECT_EQ(error.problem(), platform::FileProblem::kNoSpace);
    EXPECT_THAT(error.what(), HasSubstr("File too large"));
  }
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.xml"});
}

#endif

TEST(OutputFile, RefusesPathsItCannotWriteAndLeavesTheWorkbookAsItWas) {
  ScratchDir dir;
  const std::string workbook = dir.File("book.xlsx");
  WriteWholeFile(workbook, "workbook bytes");
#ifndef _WIN32
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
#endif
  struct Case {
    std::string path;
    platform::FileProblem problem;
    const char* cause;
  };
  const Case cases[] = {
      {dir.File("missing/out.xml"), platform::FileProblem::kFolderMissing, "does not exist"},
      {dir.path().string(), platform::FileProblem::kIsFolder, "is a folder"},
      {workbook, platform::FileProblem::kIsWorkbook, "is the workbook being converted"},
#ifndef _WIN32
      // A pipe nobody reads is refused at once instead of blocking.
      {pipe, platform::FileProblem::kNoReader, "nobody reads"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputFile out;
    try {
      out.Open(c.path, workbook);
      FAIL() << "opened";
    } catch (const OutputFileError& error) {
      EXPECT_EQ(error.problem(), c.problem);
      EXPECT_THAT(error.what(), HasSubstr("'" + c.path + "'"));
      EXPECT_THAT(error.what(), HasSubstr(c.cause));
    }
    // A refused Open leaves the object closed, with nothing to complete or discard.
    EXPECT_FALSE(out.is_open());
  }
  EXPECT_EQ(ReadWholeFile(workbook), "workbook bytes");
#ifdef _WIN32
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx"}));
#else
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"book.xlsx", "pipe"}));
#endif
}

#ifndef _WIN32
TEST(OutputFile, WritesInPlaceWhereTheFolderTakesNoNewFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ScratchDir dir;
  std::filesystem::create_directory(dir.path() / "locked");
  const std::string path = dir.File("locked/out.xml");
  WriteWholeFile(path, "old");
  // Without write permission on the folder no file can be created or renamed in it, but the
  // existing out.xml can still be written, as its own mode decides that.
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0555), 0);
  OutputFile out;
  out.Open(path, dir.File("workbook.xlsx"));
  EXPECT_TRUE(out.in_place());
  out.WriteLine("new");
  out.Complete();
  EXPECT_EQ(ReadWholeFile(path), "new\r\n");
  // Removing the file from the folder needs write permission on the folder, so it is given back
  // before the scratch folder is cleared.
  ASSERT_EQ(::chmod(dir.File("locked").c_str(), 0755), 0);
}
#endif

}  // namespace
}  // namespace tuvo::testing
