#include "cli/convert_command.h"

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "cli/check_command.h"
#include "cli/cli.h"
#include "cli/cli_words.h"
#include "cli/console_ui.h"
#include "cli/json_report.h"
#include "cli/standard_output.h"
#include "cli/workbook_list.h"
#include "engine/convert_to_xml.h"
#include "engine/document_totals.h"
#include "engine/messages.h"
#include "engine/output_path.h"
#include "platform/files.h"
#include "spreadsheet/workbook_formats.h"

namespace tuvo::cli {
namespace {

namespace fs = std::filesystem;

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

// The temporary folders ("tuvo-cli-PID-N") of runs that were killed before
// they could remove theirs: this user's, whose process is gone.
void RemoveFoldersOfEndedRuns(const fs::path& base) {
#ifndef _WIN32
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
    const std::string name = platform::Utf8Of(entry.path().filename());
    if (name.rfind("tuvo-cli-", 0) != 0) continue;
    const std::size_t dash = name.find('-', 9);
    if (dash == std::string::npos) continue;
    const long pid = std::strtol(name.substr(9, dash - 9).c_str(), nullptr, 10);
    struct stat info {};
    if (pid <= 0 || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
#else
  (void)base;
#endif
}

// A file in a temporary folder of its own, for a document bound for standard
// output; the folder is removed with this object, and by the next run if a
// kill comes first. The document is unnamed until the conversion completes
// (replacement_file.h), and its name is removed as soon as it is opened for
// copying.
class TemporaryOutput {
 public:
  TemporaryOutput() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return;
    RemoveFoldersOfEndedRuns(base);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
      const fs::path folder =
          base / ("tuvo-cli-" + std::to_string(ProcessId()) + "-" + std::to_string(random()));
      if (fs::create_directory(folder, error)) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        folder_ = platform::Utf8Of(folder);
        path_ = folder_ + "/document.xml";
      }
    }
  }
  ~TemporaryOutput() {
    std::error_code error;
    if (!folder_.empty()) fs::remove_all(platform::PathOf(folder_), error);
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The key under which an output path is remembered: the same file under two spellings is one.
std::string OutputKey(const std::string& path) {
  std::error_code error;
  // The weak form also accepts a path whose file does not exist yet, as is usual for an output.
  // With a folder /x, "/x/./a.xml" and "/x/a.xml" give one key. On an error the path as typed is
  // the key.
  const fs::path canonical = fs::weakly_canonical(platform::PathOf(path), error);
  return error ? path : platform::Utf8Of(canonical);
}

int UsageProblem(std::ostream& err, const std::string& problem) {
  err << "tuvo-cli: " << problem << '\n';
  return kExitUsage;
}

// Makes `folder` and the folders above it; the cause when it cannot.
std::optional<std::string> MakeFolder(Language language, const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return std::nullopt;
  fs::create_directories(folder, error);
  if (error) return words::FolderCause(language, error);
  if (!fs::is_directory(folder, error))
    return words::FolderCause(language, std::make_error_code(std::errc::not_a_directory));
  return std::nullopt;
}

}  // namespace

int RunConvert(const Options& options, std::ostream& out, std::ostream& err,
               const SpreadsheetFactory& spreadsheet, bool interactive) {
  const Language language = LanguageOfLocale();
  if (options.operands.empty()) return UsageProblem(err, words::NoWorkbookGiven(language));
  if (options.output && options.output->empty())
    return UsageProblem(err, words::OutputNameEmpty(language));
  if (options.output && options.output_dir)
    return UsageProblem(err, words::OutputAndOutputDir(language));
  std::vector<LeftOut> left_out;
  const std::vector<FoundWorkbook> found =
      FindWorkbooks(options.operands, options.recursive, &left_out);
  std::vector<std::string> workbooks;
  for (const FoundWorkbook& workbook : found) workbooks.push_back(workbook.path);
  if (workbooks.empty())
    return UsageProblem(err, words::NoWorkbookInFolders(language, FolderExtensionList()));
  const bool batch = workbooks.size() > 1;
  if (options.output && batch) {
    return UsageProblem(err, words::OutputNamesOne(language, workbooks.size()));
  }
  const bool to_stdout = options.output && *options.output == "-";
  if (!batch && !options.output) {
    if (!DeriveOutputPath(workbooks[0])) {
      return UsageProblem(err, words::CannotNameOutput(language, workbooks[0]));
    }
  }
  if (options.output_dir) {
    if (const auto cause = MakeFolder(language, platform::PathOf(*options.output_dir))) {
      err << "tuvo-cli: " << words::OutputDirNotMade(language, *options.output_dir, *cause) << '\n';
      return kExitConversionFailed;
    }
  }

  // Lines for the clerk go to standard output, unless the document does.
  std::ostream& report = to_stdout ? err : out;
  std::map<std::string, std::string> written;  // output key -> the workbook that wrote it
  int converted = 0;
  int failed = 0;
  for (const LeftOut& link : left_out) {
    err << "tuvo-cli: " << link.link << ": "
        << words::WorkbookLinkLeavesFolder(language, link.link, link.folder) << '\n';
    ++failed;
  }
  int documents = 0;
  for (const FoundWorkbook& entry : found) {
    const std::string& workbook = entry.path;
    const std::string prefix = "tuvo-cli: " + workbook + ": ";
    std::optional<std::string> output;
    if (options.output) {
      output = options.output;
    } else if (options.output_dir) {
      if (const auto name =
              DeriveOutputPath(platform::Utf8Of(platform::PathOf(workbook).filename()))) {
        // A workbook found in a sub-folder keeps it under the output folder.
        const fs::path folder =
            platform::PathOf(*options.output_dir) / platform::PathOf(entry.sub_folder);
        if (const auto cause = MakeFolder(language, folder)) {
          err << prefix << words::OutputDirNotMade(language, platform::Utf8Of(folder), *cause)
              << '\n';
        }
        output = platform::Utf8Of(folder / platform::PathOf(*name));
      }
    } else {
      output = DeriveOutputPath(workbook);
    }
    // A workbook not converted before its run begins: its line and the reason.
    const auto not_converted = [&](const std::string& why) {
      err << prefix << why << '\n';
      ++failed;
      if (batch && !options.quiet && !options.json)
        report << words::BatchLine(language, workbook, -1, "") << '\n';
    };
    if (!output) {
      not_converted(words::CannotNameOutputInBatch(language));
      continue;
    }
    // A name the run made itself is never followed through a link.
    std::error_code link_error;
    if (!options.output && fs::is_symlink(platform::PathOf(*output), link_error)) {
      not_converted(words::OutputIsLink(language, *output));
      continue;
    }
    if (!to_stdout) {
      const std::string key = OutputKey(*output);
      const auto earlier = written.find(key);
      if (earlier != written.end()) {
        not_converted(messages::OutputTakenInBatch(language, *output, earlier->second));
        continue;
      }
      written.emplace(key, workbook);
    }

    std::optional<TemporaryOutput> temporary;
    if (to_stdout) temporary.emplace();
    const std::string& target = to_stdout ? temporary->path() : *output;
    ConsoleUserInterface ui(err, options.json, interactive && !options.quiet, language, prefix,
                            options.verbose);
    // The totals under the summary: summed as the document is written.
    DocumentTotals totals;
    std::int32_t result =
        target.empty() ? -1 : ConvertToXml(workbook, target, ui, spreadsheet, totals);
    ui.FinishProgress();
    if (to_stdout && result >= 0) {
      std::ifstream document(platform::PathOf(target), std::ios::binary);
#ifndef _WIN32
      temporary.reset();  // nothing stays on disk while the document is copied
#endif
      out << document.rdbuf();
      const int error = FlushStandardOutput(out);
      if (error != 0 || !document) {
        // The same failure as a file's write: no success, the cause named.
        ui.Trace("cannot write the document to standard output: " +
                 std::string(std::strerror(error != 0 ? error : EIO)));
        ui.ShowWarning(StandardOutputFault(language, error != 0 ? error : EIO));
        MarkFailureReported(out);
        result = -1;
      }
    }
    const std::string shown_output = to_stdout ? std::string("-") : *output;
    if (result >= 0) {
      ++converted;
      documents += result;
    } else {
      ++failed;
    }
    if (options.json) {
      report << JsonText(JsonReport(result, ui.warnings(),
                                    result >= 0 ? std::optional<std::string>(
                                                      messages::Summary(result, shown_output))
                                                : std::nullopt,
                                    ui.trace(), workbook))
             << '\n';
    } else if (!options.quiet) {
      if (batch) {
        report << words::BatchLine(language, workbook, result, shown_output) << '\n';
      } else if (result >= 0 && to_stdout) {
        ui.WriteLines(messages::Summary(result, shown_output));  // on standard error
        ui.WriteLines(messages::Totals(language, totals));
      } else if (result >= 0) {
        report << messages::Summary(result, shown_output) << '\n';
        report << messages::Totals(language, totals) << '\n';
      }
      // Before a clerk at a terminal: the advice the conversion let through
      // (a second reading of the workbook, which scripts are spared).
      if (result >= 0 && interactive) {
        if (const std::int64_t advice = CountAdvice(workbook, spreadsheet); advice > 0) {
          report << words::AdviceAfterSummary(language, advice) << '\n';
        }
      }
    }
  }
  if (batch && !options.quiet && !options.json) {
    report << messages::BatchTotal(language, converted, failed, documents) << '\n';
  }
  report.flush();
  return failed == 0 ? kExitSuccess : kExitConversionFailed;
}

}  // namespace tuvo::cli
