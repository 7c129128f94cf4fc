/*
 * Checks each workbook in turn and reports whether it would convert. Every workbook gets a
 * CheckReport of its own, which CheckWorkbook fills and whose counts are added up here for the
 * total. In JSON form the report writes findings straight into the array opened here, so the Begin
 * and End calls must pair up around the check. In text form the findings wait in the report until
 * the verdict line is out.
 */
#include "cli/check_command.h"

#include <string>
#include <vector>

#include "cli/check_report.h"
#include "cli/cli.h"
#include "cli/cli_words.h"
#include "cli/console_ui.h"
#include "cli/json_report.h"
#include "cli/workbook_list.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "spreadsheet/workbook_formats.h"

namespace tuvo::cli {

// A quiet report without a JSON stream counts findings and keeps none of their text, which is all
// a number needs.
std::int64_t CountAdvice(const std::string& workbook, const SpreadsheetFactory& spreadsheet) {
  CheckReport report(LanguageOfLocale(), CheckReport::Form::kQuiet, nullptr);
  CheckWorkbook(workbook, report, spreadsheet);
  return report.advice();
}

int RunCheck(const Options& options, std::ostream& out, std::ostream& err,
             const SpreadsheetFactory& spreadsheet, bool interactive) {
  const Language language = LanguageOfLocale();
  const std::vector<std::string> workbooks = ExpandWorkbooks(options.operands, options.recursive);
  if (workbooks.empty()) {
    err << "tuvo-cli: " << words::NoWorkbookInFolders(language, FolderExtensionList()) << '\n';
    return kExitUsage;
  }
  // Quiet outranks all when both options are given.
  const CheckReport::Form form = options.quiet ? CheckReport::Form::kQuiet
                                 : options.all ? CheckReport::Form::kAll
                                               : CheckReport::Form::kGrouped;
  JsonStream json(out);
  if (options.json) {
    json.BeginObject();
    json.Key("workbooks");
    json.BeginArray();
  }
  std::size_t convertible_count = 0;
  std::int64_t problems = 0;
  std::int64_t advice = 0;
  for (const std::string& workbook : workbooks) {
    if (options.json) {
      json.BeginObject();
      json.Key("workbook");
      json.Value(workbook);
      json.Key("findings");
      json.BeginArray();
    }
    // A new report for each workbook keeps counts, groups and trace from running into the next
    // one.
    CheckReport report(language, form, options.json ? &json : nullptr,
                       interactive && !options.json && !options.quiet ? &err : nullptr);
    const std::int32_t documents = CheckWorkbook(workbook, report, spreadsheet);
    // Has to come before the verdict, which may go to the same terminal as the progress line.
    report.EndProgress();
    // A negative result means the workbook would not convert; 0 documents still counts as
    // convertible.
    const bool convertible = documents >= 0;
    convertible_count += convertible ? 1 : 0;
    problems += report.problems();
    advice += report.advice();
    if (options.json) {
      // Closes the findings array. The verdict and counts follow it because they are known only
      // once the check has ended.
      json.End();
      json.Key("convertible");
      json.Value(convertible);
      json.Key("documents");
      json.Value(convertible ? documents : 0);
      json.Key("problems");
      json.Value(report.problems());
      json.Key("advice");
      json.Value(report.advice());
      json.Key("trace");
      json.Value(report.trace());
      json.End();
      continue;
    }
    out << workbook << (language == Language::kEnglish ? ": " : "：")
        << messages::CheckVerdict(language, convertible, report.problems(), report.advice())
        << '\n';
    report.WriteLines(out, "  ");
    if (options.verbose) {
      for (const std::string& line : report.trace())
        err << "tuvo-cli: " << workbook << ": " << line << '\n';
    }
  }
  // The list is not empty here, so this cannot be true for want of workbooks.
  const bool all_convertible = convertible_count == workbooks.size();
  if (options.json) {
    json.End();
    json.Key("convertible");
    json.Value(all_convertible);
    json.End();
    out << '\n';
  } else if (workbooks.size() > 1) {
    out << words::CheckTotal(language, workbooks.size(), convertible_count, problems, advice)
        << '\n';
  }
  out.flush();
  return all_convertible ? kExitSuccess : kExitConversionFailed;
}

}  // namespace tuvo::cli
