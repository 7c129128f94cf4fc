// The real program killed part way through a large conversion: whenever it
// is stopped, by SIGTERM or SIGKILL, the output file is either as it was
// before the run or absent, never a partial document, and no stray file is
// left beside it; two runs writing the same output each finish their own
// document and the last one to finish wins.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/test_sheets.h"
#include "support/workbook_writer.h"

namespace {

using tuvo::testing::ReadWholeFile;
using tuvo::testing::ScratchDir;
using tuvo::testing::WriteWholeFile;
using Clock = std::chrono::steady_clock;

// A motor vehicle workbook of `rows` invoices: one document per row, so the
// output grows all through the run.
void WriteLargeWorkbook(const std::string& path, int rows) {
  const tuvo::testing::SheetTemplate& layout = tuvo::testing::VehicleSheet();
  tuvo::testing::WorkbookWriter writer(path, {.inline_strings = true});
  lxw_worksheet* sheet = writer.AddSheet("Sheet1");
  worksheet_write_string(sheet, 0, 0, tuvo::testing::ToUtf8(layout.title).c_str(), nullptr);
  for (int c = 1; c <= layout.columns(); ++c) {
    worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c - 1),
                           tuvo::testing::ToUtf8(layout.headers[c - 1]).c_str(), nullptr);
  }
  for (int r = 2; r < rows + 2; ++r) {
    for (int c = 0; c < layout.columns(); ++c) {
      // Within every column's byte limit (8 bytes the narrowest).
      const std::string text = (c == 3 ? "购买方" : "") + std::to_string(r);
      worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             text.c_str(), nullptr);
    }
  }
  writer.Close();
}

// `named_only`: as on a file system without unnamed files.
pid_t StartConversion(const std::string& workbook, const std::string& output, bool quiet = true,
                      bool named_only = false) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    if (quiet) ::dup2(null, 2);
    if (named_only) ::setenv("LD_PRELOAD", TUVO_NO_UNNAMED_FILES, 1);
    ::execl(TUVO_CLI_PATH, TUVO_CLI_PATH, "convert", workbook.c_str(), "-o", output.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

class Interrupted : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    workbook_ = dir_->File("large.xlsx");
    WriteLargeWorkbook(workbook_, 60'000);
    // Whole runs give the document and the time the kills are spread over:
    // the shorter of two, so that most kills land before the end.
    const std::string output = dir_->File("complete.xml");
    run_time_ = Clock::duration::max();
    for (int run = 0; run < 2; ++run) {
      const auto start = Clock::now();
      ASSERT_EQ(Wait(StartConversion(workbook_, output, /*quiet=*/false)), 0);
      run_time_ = std::min(run_time_, Clock::now() - start);
    }
    complete_ = ReadWholeFile(output).value();
    ASSERT_GT(complete_.size(), 10'000'000u);
  }
  static void TearDownTestSuite() { delete dir_; }

  static ScratchDir* dir_;
  static std::string workbook_;
  static Clock::duration run_time_;
  static std::string complete_;
};

ScratchDir* Interrupted::dir_ = nullptr;
std::string Interrupted::workbook_;
Clock::duration Interrupted::run_time_;
std::string Interrupted::complete_;

TEST_F(Interrupted, AKilledRunLeavesTheOutputAsItWasOrComplete) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    for (const bool file_existed : {true, false}) {
      // Kills the run `fraction` of a whole run's time after its start and
      // checks what it leaves; true when the kill landed before the run ended.
      const auto kill_at = [&](double fraction) {
        SCOPED_TRACE(std::string(signal == SIGTERM ? "SIGTERM" : "SIGKILL") + " at " +
                     std::to_string(fraction) + (file_existed ? " over a file" : " no file"));
        ScratchDir out_dir;
        const std::string output = out_dir.File("out.xml");
        if (file_existed) WriteWholeFile(output, "the good file of yesterday");
        const pid_t pid = StartConversion(workbook_, output);
        std::this_thread::sleep_for(
            std::chrono::duration_cast<Clock::duration>(run_time_ * fraction));
        ::kill(pid, signal);
        const int status = Wait(pid);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::optional<std::string> after = ReadWholeFile(output);
        // A run killed after its rename has put the whole document in place.
        const bool complete = after == complete_;
        if (finished) {
          EXPECT_TRUE(complete);
        } else if (file_existed) {
          EXPECT_TRUE(complete || after == "the good file of yesterday")
              << after.value_or("(none)").substr(0, 80);
        } else {
          EXPECT_TRUE(complete || !after.has_value()) << after.value_or("").size() << " bytes";
        }
        if (after.has_value()) {
          EXPECT_EQ(tuvo::testing::NamesIn(out_dir.path()), std::vector<std::string>{"out.xml"});
        } else {
          EXPECT_TRUE(tuvo::testing::NamesIn(out_dir.path()).empty());
        }
        return !finished;
      };
      // Kills spread over the run, from its first milliseconds to its last.
      int landed = 0;
      for (const double fraction : {0.02, 0.2, 0.4, 0.6, 0.8, 0.95, 1.0})
        landed += kill_at(fraction);
      // However fast the machine runs now against when the run was timed, a
      // kill lands during the run: ever earlier ones are tried until one does
      // (the last right after the start, which always lands).
      for (double fraction = 0.01; landed == 0; fraction = fraction > 0.0001 ? fraction / 4 : 0) {
        landed += kill_at(fraction);
        if (fraction == 0) break;
      }
      EXPECT_GE(landed, 1);
    }
  }
}

// Where the file system has no unnamed files the document has a hidden name
// from the start: SIGTERM, SIGINT and SIGHUP remove it before the program
// ends, and what a SIGKILL leaves is removed by the next run to the same
// output. Output names as long as a file system takes work too.
TEST_F(Interrupted, WithoutUnnamedFilesNoHiddenFileOutlivesARun) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    for (const double fraction : {0.1, 0.5}) {
      SCOPED_TRACE(std::to_string(signal) + " at " + std::to_string(fraction));
      ScratchDir out_dir;
      const std::string output = out_dir.File("out.xml");
      WriteWholeFile(output, "the good file of yesterday");
      const pid_t pid = StartConversion(workbook_, output, true, /*named_only=*/true);
      std::this_thread::sleep_for(run_time_ * fraction);
      ::kill(pid, signal);
      const int status = Wait(pid);
      const std::optional<std::string> after = ReadWholeFile(output);
      EXPECT_TRUE(after == complete_ || after == "the good file of yesterday")
          << after.value_or("(none)").substr(0, 80);
      if (signal == SIGKILL) {
        // The next run to the same output finds what the killed one left.
        ASSERT_EQ(Wait(StartConversion(workbook_, output, true, true)), 0);
        EXPECT_EQ(ReadWholeFile(output), complete_);
      } else if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), signal);
      }
      EXPECT_EQ(tuvo::testing::NamesIn(out_dir.path()), std::vector<std::string>{"out.xml"});
    }
  }
  for (const std::size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    ScratchDir out_dir;
    const std::string name = std::string(length - 4, 'n') + ".xml";
    const std::string output = out_dir.File(name);
    for (const bool named_only : {false, true}) {
      ASSERT_EQ(Wait(StartConversion(workbook_, output, true, named_only)), 0);
      EXPECT_EQ(ReadWholeFile(output), complete_);
      EXPECT_EQ(tuvo::testing::NamesIn(out_dir.path()), std::vector<std::string>{name});
    }
  }
}

TEST_F(Interrupted, TwoRunsOnOneOutputEachWriteAWholeDocument) {
  ScratchDir out_dir;
  const std::string output = out_dir.File("out.xml");
  const std::string small = out_dir.File("small.xlsx");
  {
    const tuvo::testing::SheetTemplate& layout = tuvo::testing::VehicleSheet();
    tuvo::testing::WorkbookWriter writer(small);
    lxw_worksheet* sheet = writer.AddSheet("Sheet1");
    worksheet_write_string(sheet, 0, 0, tuvo::testing::ToUtf8(layout.title).c_str(), nullptr);
    for (int c = 1; c <= layout.columns(); ++c) {
      worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c - 1),
                             tuvo::testing::ToUtf8(layout.headers[c - 1]).c_str(), nullptr);
      worksheet_write_string(sheet, 2, static_cast<lxw_col_t>(c - 1), "x", nullptr);
    }
    writer.Close();
  }
  const pid_t large_run = StartConversion(workbook_, output);
  std::this_thread::sleep_for(run_time_ / 4);
  ASSERT_EQ(Wait(StartConversion(small, output)), 0);
  const std::string small_document = ReadWholeFile(output).value();
  EXPECT_LT(small_document.size(), 5'000u);
  EXPECT_EQ(Wait(large_run), 0);
  // The large run finished last: its whole document is there.
  EXPECT_EQ(ReadWholeFile(output), complete_);
  EXPECT_EQ(tuvo::testing::NamesIn(out_dir.path()),
            (std::vector<std::string>{"out.xml", "small.xlsx"}));
}

}  // namespace
