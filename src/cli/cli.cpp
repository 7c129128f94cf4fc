#include "cli/cli.h"

#include <optional>

#include "cli/console_ui.h"
#include "cli/json_report.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "engine/output_path.h"

namespace tuvo::cli {
namespace {

constexpr const char* kUsage =
    "Usage: tuvo-cli convert WORKBOOK [-o OUTPUT] [--json]\n"
    "       tuvo-cli --help | --version\n";

constexpr const char* kHelp =
    "Converts an invoice workbook (VAT invoice data, freight transport VAT special\n"
    "invoice or unified motor vehicle sales invoice template; .xlsx, .xlsm or .xls)\n"
    "into the GBK XML file that tax-invoicing software imports.\n"
    "\n"
    "Options of convert:\n"
    "  -o, --output OUTPUT  the XML file to write; by default the workbook path with\n"
    "                       the text after its last \".\" replaced by \"xml\"\n"
    "  --json               print one line of JSON instead of text:\n"
    "                       {\"result\": N, \"messages\": [...], \"code\": text or null,\n"
    "                        \"detail\": text or null, \"summary\": text or null,\n"
    "                        \"trace\": [...]}\n"
    "\n"
    "The output file is replaced only when the whole document was written: a\n"
    "conversion that fails leaves an existing file as it was.\n"
    "\n"
    "Exit status: 0 when the file was written, 1 when the conversion failed\n"
    "(the warning is printed to standard error, its cause on the next line, in\n"
    "English under an English locale and in Chinese otherwise), 2 for bad usage.\n";

struct ConvertOptions {
  std::string workbook;
  std::optional<std::string> output;
  bool json = false;
};

int UsageError(std::ostream& err, const std::string& problem) {
  err << "tuvo-cli: " << problem << '\n' << kUsage;
  return kExitUsage;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const SpreadsheetFactory& spreadsheet, bool interactive) {
  if (args.empty()) return UsageError(err, "no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage << '\n' << kHelp;
    return kExitSuccess;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    out << "tuvo-cli " << messages::kVersion << '\n';
    return kExitSuccess;
  }
  if (args[0] != "convert") return UsageError(err, "unknown command '" + args[0] + "'");

  ConvertOptions options;
  bool have_workbook = false;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_ended && a == "--") {
      options_ended = true;
    } else if (!options_ended && (a == "-o" || a == "--output")) {
      if (i + 1 >= args.size()) return UsageError(err, "option " + a + " needs a file name");
      options.output = args[++i];
    } else if (!options_ended && a.rfind("--output=", 0) == 0) {
      options.output = a.substr(9);
    } else if (!options_ended && a == "--json") {
      options.json = true;
    } else if (!options_ended && (a == "--help" || a == "-h")) {
      out << kUsage << '\n' << kHelp;
      return kExitSuccess;
    } else if (!options_ended && a.size() > 1 && a[0] == '-') {
      return UsageError(err, "unknown option '" + a + "'");
    } else if (!have_workbook) {
      options.workbook = a;
      have_workbook = true;
    } else {
      return UsageError(err, "more than one workbook given ('" + a + "')");
    }
  }
  if (!have_workbook || options.workbook.empty()) return UsageError(err, "no workbook given");
  if (options.output && options.output->empty()) return UsageError(err, "the output file name is empty");
  if (!options.output) {
    options.output = DeriveOutputPath(options.workbook);
    if (!options.output) {
      return UsageError(err, "cannot name the output file after '" + options.workbook +
                                 "' (its path has no \".\"); give one with -o");
    }
  }

  ConsoleUserInterface ui(err, options.json, interactive, LanguageOfLocale());
  const std::int32_t result = ConvertToXml(options.workbook, *options.output, ui, spreadsheet);
  ui.FinishProgress();
  std::optional<std::string> summary;
  if (result >= 0) summary = messages::Summary(result, *options.output);
  if (options.json) {
    out << JsonReport(result, ui.warnings(), summary, ui.trace()) << '\n';
  } else if (summary) {
    out << *summary << '\n';
  }
  out.flush();
  return result >= 0 ? kExitSuccess : kExitConversionFailed;
}

}  // namespace tuvo::cli
