// Every real-world workbook of the corpus either converts or ends with -1 and
// something shown: a warning, or the fault message with its cause traced.
// None crashes or hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/causes.h"
#include "engine/messages.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/scratch_dir.h"

namespace {

TEST(CliCorpus, EveryWorkbookConvertsOrFailsWithAReason) {
  const std::filesystem::path corpus(TUVO_CORPUS_DIR);
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  tuvo::testing::ScratchDir dir;
  std::map<std::string, int> outcomes;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    // Folders and .md files are not workbooks and are not counted.
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++files;
    std::ostringstream out, err;
    const std::string xml = dir.File("out.xml");
    // The program runs inside the test process, so a crash ends the whole test. The -o option
    // sends each document to the scratch directory, over the one before, and not beside the corpus
    // file.
    const int status = tuvo::cli::Run({"convert", entry.path().string(), "-o", xml}, out, err,
                                      tuvo::FileSpreadsheetFactory());
    const std::string name = entry.path().filename().string();
    if (status == tuvo::cli::kExitSuccess) {
      EXPECT_EQ(out.str().rfind("转换成功!", 0), 0u) << name;
      ++outcomes["converted"];
      continue;
    }
    // Any other status, such as the 2 of a usage mistake, stops the test at this file.
    ASSERT_EQ(status, tuvo::cli::kExitConversionFailed) << name << ": " << err.str();
    const std::string shown = err.str();
    const std::string prefix = "tuvo-cli: " + entry.path().string() + ": ";
    // What is shown must start with the program's name, the path as given and the warning caption,
    // for faults and plain warnings alike.
    ASSERT_EQ(shown.rfind(prefix + std::string(tuvo::messages::kWarningCaption) + " ", 0), 0u)
        << name << ": " << shown;
    const bool fault = shown.find(tuvo::lines::kFault) != std::string::npos;
    if (fault) {
      // The cause follows the fault message and names the file.
      EXPECT_NE(shown.find(name), std::string::npos) << shown;
      ++outcomes["fault"];
    } else {
      ++outcomes[shown.find(tuvo::lines::kUnknownTitle) != std::string::npos ? "not a template"
                                                                             : "warning"];
    }
  }
  // The tallies are printed for information; no number of conversions is required.
  for (const auto& [what, count] : outcomes) std::printf("%s: %d\n", what.c_str(), count);
  // Without this, a corpus directory that is there but nearly empty would pass.
  EXPECT_GT(files, 100);
}

}  // namespace
