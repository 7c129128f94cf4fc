#include "cli/cli.h"

#include <optional>

#include "cli/check_command.h"
#include "cli/console_ui.h"
#include "cli/options.h"
#ifdef TUVO_HAVE_XLSXWRITER
#include "cli/blank_template.h"
#include "cli/template_command.h"
#endif
#include "cli/json_report.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "engine/output_path.h"

namespace tuvo::cli {
namespace {

constexpr const char* kUsage =
    "Usage: tuvo-cli convert WORKBOOK [-o OUTPUT] [--json]\n"
    "       tuvo-cli check [--json] [-r] WORKBOOK|FOLDER...\n"
    "       tuvo-cli template KIND -o FILE.xlsx | tuvo-cli template --list\n"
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
    "English under an English locale and in Chinese otherwise), 2 for bad usage.\n"
    "\n"
    "check reads each workbook (a folder: its .xlsx, .xlsm and .xls files; with\n"
    "-r also those of its sub-folders) as a conversion would and writes nothing.\n"
    "It lists every problem that would stop the conversion, not only the first,\n"
    "and advice on what the conversion lets through but the tax software would\n"
    "likely reject: a wrong check character of an 18-character identification\n"
    "number, an identifier stored as a number, an amount other than unit price x\n"
    "quantity, a rate outside 0-1, a price or quantity that is not a number,\n"
    "characters GBK cannot hold. One line per workbook, then one per finding\n"
    "(--json: one line of JSON). Exit status 0 when every workbook would\n"
    "convert (advice alone does not fail), 1 otherwise.\n"
    "\n"
    "template writes a blank workbook of one template (KIND: vat, freight,\n"
    "vehicle, or 1, 2, 3; --list shows them): title, header, identifier columns\n"
    "formatted as text, each column's byte limit in a comment on its header.\n"
    "An existing file is never overwritten.\n";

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
  if (args[0] == "check") {
    Options options;
    options.command = args[0];
    if (const auto problem = ParseOptions({args.begin() + 1, args.end()}, options)) {
      return UsageError(err, *problem);
    }
    if (options.help) {
      out << kUsage << '\n' << kHelp;
      return kExitSuccess;
    }
    if (options.output || options.output_dir || options.rows || options.list) {
      return UsageError(err, "check takes only --json, -r and --quiet");
    }
    if (options.operands.empty()) return UsageError(err, "no workbook given");
    return RunCheck(options, out, err, spreadsheet);
  }
  if (args[0] == "template") {
    Options options;
    if (const auto problem = ParseOptions({args.begin() + 1, args.end()}, options)) {
      return UsageError(err, *problem);
    }
    if (options.help) {
      out << kUsage << '\n' << kHelp;
      return kExitSuccess;
    }
#ifdef TUVO_HAVE_XLSXWRITER
    if (options.list) {
      if (!options.operands.empty() || options.output) return UsageError(err, "--list takes nothing else");
      return RunTemplate(options, out, err);
    }
    if (options.operands.size() != 1) return UsageError(err, "template takes one KIND");
    if (!KindNamed(options.operands[0])) {
      return UsageError(err, "unknown template '" + options.operands[0] +
                                 "' (vat, freight, vehicle, or 1, 2, 3)");
    }
    if (!options.output || options.output->empty()) return UsageError(err, "template needs -o FILE.xlsx");
    return RunTemplate(options, out, err);
#else
    err << "tuvo-cli: this build has no template command (it was built without libxlsxwriter)\n";
    return kExitConversionFailed;
#endif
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
