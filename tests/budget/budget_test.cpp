// Every hostile workbook (support/hostile_workbooks.h) is converted in a
// child process of its own, with the conversion's whole cost measured: each
// must end within a few seconds of CPU time and a few hundred megabytes, and
// say what it should (the limit it hit), or the test fails naming the shape.
// The bounds are many times what a run costs now; under the sanitizers, which
// multiply both, only the time is held, to a wider bound.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/convert_to_xml.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/hostile_workbooks.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define TUVO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUVO_SANITIZED 1
#endif
#endif

namespace tuvo::testing {
namespace {

#ifdef TUVO_SANITIZED
constexpr double kCpuSeconds = 30;
constexpr long kMaxRssKib = 0;  // not held
#else
constexpr double kCpuSeconds = 5;
constexpr long kMaxRssKib = 256 * 1024;
#endif

struct Outcome {
  bool exited = false;
  int status = 0;
  double cpu_seconds = 0;
  long max_rss_kib = 0;  // above what the child held when it began
  std::string report;    // the result and everything the run showed or traced
};

// The address space the process has mapped now, in bytes.
std::uint64_t MappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Converts `workbook` in a child process and measures it. `memory_above`:
// the address space the conversion may map beyond what the child has when
// it starts (0: a 2 GiB backstop).
Outcome Convert(const std::string& workbook, const std::string& output,
                std::uint64_t memory_above = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
#ifndef TUVO_SANITIZED
    // A backstop; the peak is held to far less. With `memory_above`, every
    // allocation from here on takes address space of its own (none reuses
    // what the test freed before the fork), so the limit is met alike
    // whatever ran before.
    if (memory_above != 0) mallopt(M_MMAP_THRESHOLD, 0);
    const std::uint64_t limit = memory_above == 0 ? 2ull << 30 : MappedBytes() + memory_above;
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
#endif
    const rlimit cpu{120, 120};
    setrlimit(RLIMIT_CPU, &cpu);
    // The child starts with the test's own pages resident; they are not the
    // conversion's cost.
    rusage start{};
    getrusage(RUSAGE_SELF, &start);
    std::string report = std::to_string(start.ru_maxrss) + "\n";
    try {
      tuvo::testing::RecordingUi ui;
      const std::int32_t result = ConvertToXml(workbook, output, ui, FileSpreadsheetFactory());
      report += "result " + std::to_string(result) + "\n";
      for (const auto& event : ui.events) report += event + "\n";
    } catch (const std::exception& e) {
      report += std::string("exception: ") + e.what() + "\n";
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  Outcome outcome;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      outcome.report.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.status = status;
  outcome.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  const std::size_t first_line = outcome.report.find('\n');
  const long start_kib =
      first_line == std::string::npos ? 0 : std::atol(outcome.report.substr(0, first_line).c_str());
  outcome.report.erase(0, first_line == std::string::npos ? 0 : first_line + 1);
  outcome.max_rss_kib = usage.ru_maxrss - start_kib;
  return outcome;
}

TEST(HostileWorkbooks, EachEndsWithinItsBudgetAndNamesItsLimit) {
  const tuvo::testing::ScratchDir dir;
  for (const HostileWorkbook& shape : HostileWorkbooks()) {
    SCOPED_TRACE(shape.name);
    const std::string path = dir.File(shape.name + shape.extension);
    tuvo::testing::WriteWholeFile(path, shape.bytes());
    const Outcome outcome = Convert(path, dir.File(shape.name + ".xml"));
    std::remove(path.c_str());
    EXPECT_TRUE(outcome.exited) << shape.name << ": the conversion did not end normally (status "
                                << outcome.status << ")";
    EXPECT_LE(outcome.cpu_seconds, kCpuSeconds)
        << shape.name << ": " << outcome.cpu_seconds << " s of CPU time";
    if (kMaxRssKib > 0) {
      EXPECT_LE(outcome.max_rss_kib, kMaxRssKib)
          << shape.name << ": a peak of " << outcome.max_rss_kib / 1024 << " MiB";
    }
    if (!shape.must_hold.empty()) {
      EXPECT_NE(outcome.report.find(shape.must_hold), std::string::npos)
          << shape.name << " should say \"" << shape.must_hold << "\"; it showed:\n"
          << outcome.report;
    }
    if (!shape.must_not_hold.empty()) {
      EXPECT_EQ(outcome.report.find(shape.must_not_hold), std::string::npos)
          << shape.name << " should not say \"" << shape.must_not_hold << "\"; it showed:\n"
          << outcome.report;
    }
  }
}

#ifndef TUVO_SANITIZED
// Memory running out while a workbook is read is a failure of the run that
// names the file and what was read, never an abort: a workbook whose
// repeated rows fit the reader's budget, read with too little memory left.
TEST(HostileWorkbooks, RunningOutOfMemoryIsAFailureNamingTheFile) {
  const tuvo::testing::ScratchDir dir;
  for (const HostileWorkbook& shape : HostileWorkbooks()) {
    if (shape.name != "ods_repeats_inside") continue;
    const std::string path = dir.File(shape.name + shape.extension);
    tuvo::testing::WriteWholeFile(path, shape.bytes());
    const Outcome outcome = Convert(path, dir.File("out.xml"), 48ull << 20);
    EXPECT_TRUE(outcome.exited) << "status " << outcome.status;
    EXPECT_NE(outcome.report.find(path + ": ran out of memory while reading"), std::string::npos)
        << outcome.report;
    EXPECT_NE(outcome.report.find("result -1"), std::string::npos) << outcome.report;
  }
}
#endif

}  // namespace
}  // namespace tuvo::testing
