#include "cli/cli.h"

#include <cstring>
#include <optional>

#include "cli/cells_command.h"
#include "cli/check_command.h"
#include "cli/console_ui.h"
#include "cli/convert_command.h"
#include "cli/options.h"
#ifdef TUVO_HAVE_XLSXWRITER
#include "cli/blank_template.h"
#include "cli/template_command.h"
#endif
#include "cli/json_report.h"
#include "cli/standard_output.h"
#include "engine/messages.h"

namespace tuvo::cli {
namespace {

constexpr const char* kUsage =
    "Usage: tuvo-cli convert WORKBOOK|FOLDER... [-r] [-o OUTPUT | --output-dir DIR]\n"
    "                        [--json] [--quiet]\n"
    "       tuvo-cli check WORKBOOK|FOLDER... [-r] [--json] [--quiet]\n"
    "       tuvo-cli template KIND -o FILE.xlsx | tuvo-cli template --list\n"
    "       tuvo-cli cells WORKBOOK [--rows FIRST-LAST] [--json]\n"
    "       tuvo-cli --help | --version\n";

constexpr const char* kHelp =
    "Converts invoice workbooks (VAT invoice data, freight transport VAT special\n"
    "invoice or unified motor vehicle sales invoice template; .xlsx, .xlsm, .xls,\n"
    ".ods or XML Spreadsheet 2003) into the GBK XML files that tax-invoicing\n"
    "software imports.\n"
    "\n"
    "convert: each workbook, and each .xlsx, .xlsm, .xls and .ods file of each\n"
    "FOLDER (with -r, of its sub-folders too), into an XML file beside it: the\n"
    "workbook path with the text after its last \".\" replaced by \"xml\".\n"
    "  -o, --output OUTPUT  the XML file of the one workbook given (\"-\": standard\n"
    "                       output; the summary then goes to standard error)\n"
    "  --output-dir DIR     write the XML files into DIR instead\n"
    "  --json               one line of JSON per workbook instead of text:\n"
    "                       {\"result\": N, \"messages\": [...], \"code\": text or null,\n"
    "                        \"detail\": text or null, \"summary\": text or null,\n"
    "                        \"trace\": [...], \"workbook\": text}\n"
    "  -q, --quiet          no summary lines, no progress line\n"
    "An output file is replaced only when its whole document was written: a\n"
    "conversion that fails leaves an existing file as it was. After a failure\n"
    "the other workbooks are still converted; with several workbooks a line for\n"
    "each and a total are printed. Warnings go to standard error, each line\n"
    "starting with \"tuvo-cli: WORKBOOK: \", their cause on the next line, in\n"
    "English under an English locale and in Chinese otherwise.\n"
    "\n"
    "check: reads each workbook as a conversion would and writes nothing. It\n"
    "lists every problem that would stop the conversion, not only the first,\n"
    "and advice on what the conversion lets through but the tax software would\n"
    "likely reject: a wrong check character of an 18-character identification\n"
    "number, an identifier stored as a number, an amount other than unit price x\n"
    "quantity, a rate outside 0-1, a price or quantity that is not a number,\n"
    "characters GBK cannot hold. One line per workbook, then one per finding\n"
    "(--json: one line of JSON).\n"
    "\n"
    "template: writes a blank workbook of one template (KIND: vat, freight,\n"
    "vehicle, or 1, 2, 3; --list shows them): title, header, identifier columns\n"
    "formatted as text, each column's byte limit in a comment on its header.\n"
    "An existing file is never overwritten.\n"
    "\n"
    "cells: prints the active sheet's cells as a conversion reads them, one row\n"
    "a line, tab-separated, with \\t, \\n and \\\\ for tab, line feed and\n"
    "backslash (--rows 5-9: those rows only; --json: the row count, the sheet's\n"
    "name and the rows).\n"
    "\n"
    "Exit status: 0 when every workbook was converted (check: would convert;\n"
    "advice alone does not fail), 1 otherwise, 2 for bad usage.\n";

int UsageError(std::ostream& err, const std::string& problem) {
  err << "tuvo-cli: " << problem << '\n' << kUsage;
  return kExitUsage;
}

// Standard output and error flushed and checked: a write that failed there
// fails the run as a file's would, its cause on standard error.
int Checked(int status, std::ostream& out, std::ostream& err) {
  const int error = FlushStandardOutput(out);
  if (error != 0) {
    if (!MarkFailureReported(out)) {
      const Warning fault = StandardOutputFault(LanguageOfLocale(), error);
      ConsoleUserInterface ui(err, false, false, LanguageOfLocale(), "tuvo-cli: ");
      ui.Trace("cannot write to standard output: " + std::string(std::strerror(error)));
      ui.ShowWarning(fault);
    }
    if (status == kExitSuccess) status = kExitConversionFailed;
  }
  err.flush();
  if (err.fail() && status == kExitSuccess) status = kExitConversionFailed;
  return status;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const SpreadsheetFactory& spreadsheet, bool interactive);

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const SpreadsheetFactory& spreadsheet, bool interactive) {
  return Checked(RunCommand(args, out, err, spreadsheet, interactive), out, err);
}

namespace {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const SpreadsheetFactory& spreadsheet, bool interactive) {
  if (args.empty()) return UsageError(err, "no command given");
  const std::string& command = args[0];
  const bool asks_help = command == "--help" || command == "-h" || command == "help";
  if (asks_help || command == "--version" || command == "-V") {
    if (args.size() > 1)
      return UsageError(err, "unexpected argument '" + args[1] + "' after " + command);
    if (asks_help) {
      out << kUsage << '\n' << kHelp;
    } else {
      out << "tuvo-cli " << messages::kVersion << '\n';
    }
    return kExitSuccess;
  }
  if (command != "convert" && command != "check" && command != "template" && command != "cells") {
    if (!command.empty() && command[0] == '-')
      return UsageError(err, "unknown option '" + command + "'");
    return UsageError(err, "unknown command '" + command + "'");
  }
  Options options;
  options.command = command;
  if (const auto problem = ParseOptions({args.begin() + 1, args.end()}, options)) {
    return UsageError(err, *problem);
  }
  if (options.help) {
    out << kUsage << '\n' << kHelp;
    return kExitSuccess;
  }
  // The options each command takes beside --help.
  const auto takes_only = [&](bool output, bool output_dir, bool rows, bool json, bool recursive,
                              bool list) -> std::optional<std::string> {
    const std::pair<bool, const char*> given[] = {
        {options.output && !output, "-o"},
        {options.output_dir && !output_dir, "--output-dir"},
        {options.rows && !rows, "--rows"},
        {options.json && !json, "--json"},
        {options.recursive && !recursive, "-r"},
        {options.list && !list, "--list"},
    };
    for (const auto& [bad, name] : given) {
      if (bad) return std::string(name) + " is not an option of " + command;
    }
    return std::nullopt;
  };

  if (command == "check") {
    if (const auto problem = takes_only(false, false, false, true, true, false))
      return UsageError(err, *problem);
    if (options.operands.empty()) return UsageError(err, "no workbook given");
    return RunCheck(options, out, err, spreadsheet);
  }
  if (command == "template") {
    if (const auto problem = takes_only(true, false, false, false, false, true))
      return UsageError(err, *problem);
#ifdef TUVO_HAVE_XLSXWRITER
    if (options.list) {
      if (!options.operands.empty() || options.output)
        return UsageError(err, "--list takes nothing else");
      return RunTemplate(options, out, err);
    }
    if (options.operands.size() != 1) return UsageError(err, "template takes one KIND");
    if (!KindNamed(options.operands[0])) {
      return UsageError(err,
                        "unknown template '" + options.operands[0] + "' (" + KindNames() + ")");
    }
    if (!options.output || options.output->empty())
      return UsageError(err, "template needs -o FILE.xlsx");
    return RunTemplate(options, out, err);
#else
    err << "tuvo-cli: this build has no template command (it was built without libxlsxwriter)\n";
    return kExitConversionFailed;
#endif
  }
  if (command == "cells") {
    if (const auto problem = takes_only(false, false, true, true, false, false))
      return UsageError(err, *problem);
    if (options.operands.size() != 1) return UsageError(err, "cells takes one workbook");
    return RunCells(options, out, err, spreadsheet);
  }
  if (const auto problem = takes_only(true, true, false, true, true, false))
    return UsageError(err, *problem);
  const int status = RunConvert(options, out, err, spreadsheet, interactive);
  if (status == kExitUsage) err << kUsage;
  return status;
}

}  // namespace
}  // namespace tuvo::cli
