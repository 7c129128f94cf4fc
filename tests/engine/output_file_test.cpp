#include "engine/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

using ::testing::HasSubstr;

TEST(OutputFile, EndsEveryLineAndEveryLineFeedWithCrLf) {
  ScratchDir dir;
  const std::string path = dir.File("out.xml");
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
    out.WriteLine("last");
    out.Complete();
    expected.replace(12, 5, "XYZ\r\n");
    expected += "last\r\n";
    EXPECT_EQ(ReadWholeFile(path), expected);
  }
}

TEST(OutputFile, EmptyLeavesZeroBytesAndCloseKeepingWrittenKeepsEveryLine) {
  ScratchDir dir;
  const std::string long_line(1000, 'x');
  // 200 lines: part of them already written out; 5,000: by the writer thread.
  for (const int lines : {3, 200, 5'000}) {
    SCOPED_TRACE(lines);
    OutputFile emptied;
    emptied.Open(dir.File("emptied.xml"), dir.File("workbook.xlsx"));
    OutputFile kept;
    kept.Open(dir.File("kept.xml"), dir.File("workbook.xlsx"));
    std::string expected;
    for (int i = 0; i < lines; ++i) {
      emptied.WriteLine(long_line);
      kept.WriteLine(long_line);
      expected += long_line + "\r\n";
    }
    emptied.Empty();
    EXPECT_EQ(kept.CloseKeepingWritten(), "");
    EXPECT_FALSE(emptied.is_open());
    EXPECT_FALSE(kept.is_open());
    EXPECT_EQ(ReadWholeFile(dir.File("emptied.xml")), "");
    EXPECT_EQ(ReadWholeFile(dir.File("kept.xml")), expected);
  }
}

TEST(OutputFile, ReportsAFailingWriteWithTheFileAndTheCause) {
  OutputFile out;
  out.Open("/dev/full", "/nonexistent/workbook.xlsx");
  out.WriteLine("<a>");
  try {
    out.Complete();
    FAIL() << "a write to /dev/full succeeded";
  } catch (const OutputFileError& error) {
    EXPECT_THAT(error.what(), HasSubstr("'/dev/full'"));
    EXPECT_THAT(error.what(), HasSubstr("No space left on device"));
  }
  EXPECT_NO_THROW(out.Empty());  // a device has nothing to truncate

  OutputFile kept;
  kept.Open("/dev/full", "/nonexistent/workbook.xlsx");
  kept.WriteLine("<a>");
  EXPECT_THAT(kept.CloseKeepingWritten(), HasSubstr("No space left on device"));

  // Past the first megabyte the writer thread meets the failure; it reaches
  // the caller from a later write or from Complete.
  OutputFile large;
  large.Open("/dev/full", "/nonexistent/workbook.xlsx");
  const std::string line(1000, 'x');
  try {
    for (int i = 0; i < 5'000; ++i) large.WriteLine(line);
    large.Complete();
    FAIL() << "a write to /dev/full succeeded";
  } catch (const OutputFileError& error) {
    EXPECT_THAT(error.what(), HasSubstr("'/dev/full'"));
    EXPECT_THAT(error.what(), HasSubstr("No space left on device"));
  }
  EXPECT_NO_THROW(large.Empty());
}

TEST(OutputFile, RefusesPathsThatCannotBeOpenedAndLeavesTheWorkbookAsItWas) {
  ScratchDir dir;
  const std::string workbook = dir.File("book.xlsx");
  WriteWholeFile(workbook, "workbook bytes");
  struct Case {
    std::string path;
    const char* cause;
  };
  const Case cases[] = {
      {dir.File("missing/out.xml"), "No such file or directory"},
      {dir.path().string(), "Is a directory"},
      {workbook, "is the workbook being converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputFile out;
    try {
      out.Open(c.path, workbook);
      FAIL() << "opened";
    } catch (const OutputFileError& error) {
      EXPECT_THAT(error.what(), HasSubstr("'" + c.path + "'"));
      EXPECT_THAT(error.what(), HasSubstr(c.cause));
    }
    EXPECT_FALSE(out.is_open());
  }
  EXPECT_EQ(ReadWholeFile(workbook), "workbook bytes");
  EXPECT_FALSE(ReadWholeFile(dir.File("missing/out.xml")).has_value());
}

}  // namespace
}  // namespace tuvo::testing
