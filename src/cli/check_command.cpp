#include "cli/check_command.h"

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/console_ui.h"
#include "cli/json_report.h"
#include "cli/workbook_list.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "spreadsheet/workbook_formats.h"

namespace tuvo::cli {
namespace {

struct Finding {
  bool advice;
  Warning warning;
};

// Keeps a check's findings in the order they were made.
class FindingsUi : public UserInterface {
 public:
  explicit FindingsUi(Language language) : language_(language) {}
  void ShowWarning(const Warning& warning) override { findings.push_back({false, warning}); }
  void ShowAdvice(const Warning& advice) override { findings.push_back({true, advice}); }
  Language language() const override { return language_; }
  void Trace(const std::string& text) override { trace.push_back(text); }
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}

  std::vector<Finding> findings;
  std::vector<std::string> trace;

 private:
  Language language_;
};

// `text` on one line: each line feed becomes a space.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

std::string JsonFinding(const Finding& finding) {
  const Warning& w = finding.warning;
  return std::string("{\"kind\": ") + (finding.advice ? "\"advice\"" : "\"problem\"") +
         ", \"code\": " + JsonString(w.code) +
         ", \"cell\": " + (w.cell.empty() ? std::string("null") : JsonString(w.cell)) +
         ", \"text\": " + JsonString(w.text) + ", \"detail\": " + JsonString(w.detail) + "}";
}

}  // namespace

int RunCheck(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet) {
  const std::vector<std::string> workbooks = ExpandWorkbooks(options.operands, options.recursive);
  if (workbooks.empty()) {
    err << "tuvo-cli: no workbook (" << FolderExtensionList() << ") found in the folders given\n";
    return kExitUsage;
  }
  const Language language = LanguageOfLocale();
  bool all_convertible = true;
  std::string json = "{\"workbooks\": [";
  for (std::size_t i = 0; i < workbooks.size(); ++i) {
    const std::string& workbook = workbooks[i];
    FindingsUi ui(language);
    const std::int32_t documents = CheckWorkbook(workbook, ui, spreadsheet);
    const bool convertible = documents >= 0;
    all_convertible = all_convertible && convertible;
    int problems = 0;
    for (const Finding& finding : ui.findings) problems += finding.advice ? 0 : 1;
    const int advice = static_cast<int>(ui.findings.size()) - problems;
    if (options.json) {
      if (i > 0) json += ", ";
      json += "{\"workbook\": " + JsonString(workbook) +
              ", \"convertible\": " + (convertible ? "true" : "false") +
              ", \"documents\": " + std::to_string(convertible ? documents : 0) +
              ", \"findings\": [";
      for (std::size_t k = 0; k < ui.findings.size(); ++k) {
        if (k > 0) json += ", ";
        json += JsonFinding(ui.findings[k]);
      }
      json += "], \"trace\": [";
      for (std::size_t k = 0; k < ui.trace.size(); ++k) {
        if (k > 0) json += ", ";
        json += JsonString(ui.trace[k]);
      }
      json += "]}";
      continue;
    }
    out << workbook << ": " << messages::CheckVerdict(language, convertible, problems, advice)
        << '\n';
    for (const Finding& finding : ui.findings) {
      const Warning& w = finding.warning;
      out << "  " << messages::FindingLabel(language, finding.advice) << ' ';
      if (!w.cell.empty()) out << w.cell << ' ';
      out << w.code << ": " << OneLine(w.text) << ' ' << OneLine(w.detail) << '\n';
    }
    if (!options.quiet) {
      for (const std::string& line : ui.trace)
        err << "tuvo-cli: " << workbook << ": " << line << '\n';
    }
  }
  if (options.json) {
    out << json << "], \"convertible\": " << (all_convertible ? "true" : "false") << "}\n";
  }
  out.flush();
  return all_convertible ? kExitSuccess : kExitConversionFailed;
}

}  // namespace tuvo::cli
