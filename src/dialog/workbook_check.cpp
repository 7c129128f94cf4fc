/*
 * Runs the engine's check against a user interface that shows nothing and stores each warning or
 * advice as a finding, then sorts and counts them. Counting comes last, so the problem added for
 * an exception is included. Verdict takes a documents value of 0 or more as convertible.
 */
#include "dialog/workbook_check.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

#include "engine/causes.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "engine/ui_port.h"

namespace tuvo::dialog {
namespace {

class FindingsInterface : public UserInterface {
 public:
  explicit FindingsInterface(WorkbookCheck& check) : check_(check) {}
  void ShowWarning(const Warning& warning) override { Add(false, warning); }
  void ShowAdvice(const Warning& advice) override { Add(true, advice); }
  void Trace(const std::string&) override {}
  void SetProgressStep(int) override {}
  void StepProgress() override {}
  void SetProgressPosition(int) override {}

 private:
  void Add(bool advice, const Warning& w) {
    // Filled by position in the member order of Finding; neighbouring strings swapped there or
    // here would still compile.
    check_.findings.push_back({advice, w.cell, w.header, w.text, w.code, w.detail, w.remedy});
  }
  WorkbookCheck& check_;
};

// Where cell "AB12" lies: (row, column); (0, 0) for no cell.
std::pair<long, long> PlaceOf(const std::string& cell) {
  long column = 0;
  long row = 0;
  for (const char c : cell) {
    if (c >= 'A' && c <= 'Z') {
      // Letters count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, so "AB12" gives (12, 28)
      // and Z (26) sorts before AA (27).
      column = column * 26 + (c - 'A' + 1);
    } else if (c >= '0' && c <= '9') {
      row = row * 10 + (c - '0');
    }
  }
  return {row, column};
}

}  // namespace

WorkbookCheck CheckFindings(const std::string& path, const SpreadsheetFactory& spreadsheet) {
  WorkbookCheck check;
  check.workbook = path;
  FindingsInterface ui(check);
  try {
    check.documents = CheckWorkbook(path, ui, spreadsheet);
  } catch (const std::exception&) {
    // Anything the engine lets through ends the check like a fault.
    ui.ShowWarning({FirstLine(Cause::kInternalError), std::string(CodeText(Cause::kInternalError)),
                    DetailText(Language::kChinese, Cause::kInternalError, {})});
    // Findings reported before the exception stay in the list.
    check.documents = -1;
  }
  // Stable, so that several findings about one cell keep the engine's order; false sorts before
  // true, which puts problems ahead of advice.
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const Finding& a, const Finding& b) {
                     return std::make_tuple(a.advice, PlaceOf(a.cell)) <
                            std::make_tuple(b.advice, PlaceOf(b.cell));
                   });
  for (const Finding& finding : check.findings) ++(finding.advice ? check.advice : check.problems);
  return check;
}

std::string Verdict(const WorkbookCheck& check) {
  return messages::CheckVerdict(Language::kChinese, check.documents >= 0, check.problems,
                                check.advice);
}

}  // namespace tuvo::dialog
