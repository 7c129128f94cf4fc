#include "cli/cli.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/cells_command.h"
#include "cli/check_command.h"
#include "cli/cli_words.h"
#include "cli/console_ui.h"
#include "cli/convert_command.h"
#include "cli/options.h"
#include "cli/standard_output.h"
#include "cli/workbook_list.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "spreadsheet/workbook_formats.h"
#include "tuvo_version.h"
#ifdef TUVO_HAVE_XLSXWRITER
#include "cli/template_command.h"
#include "writing/blank_template.h"
#endif

namespace tuvo::cli {
namespace {

// What every command is run with.
struct Context {
  std::ostream& out;
  std::ostream& err;
  const SpreadsheetFactory& spreadsheet;
  bool interactive;
  Language language;
};

int UsageError(const Context& context, const std::string& problem) {
  context.err << "tuvo-cli: " << problem << '\n'
              << UsageText(context.language) << words::SeeHelp(context.language) << '\n';
  return kExitUsage;
}

// What the help and the usage errors list, from the template and the format
// rows. A format taken from folders is named by its extensions, any other by
// its name (.xml also names the documents written).
words::RowLists RowLists(Language language) {
  words::RowLists rows;
  for (const TemplateLayout* layout : Layouts()) {
    rows.titles.push_back(language == Language::kEnglish ? std::string(layout->english_title)
                                                         : ToUtf8(layout->title));
    if (!rows.kinds.empty()) rows.kinds += ", ";
    rows.kinds += layout->command_name;
    rows.numbers.push_back(std::to_string(static_cast<int>(layout->kind)));
  }
  for (const WorkbookFormat& format : WorkbookFormats()) {
    if (!format.in_folders) {
      rows.formats.emplace_back(language == Language::kEnglish ? format.name : format.chinese_name);
      continue;
    }
    for (const std::string_view extension : format.extensions) rows.formats.emplace_back(extension);
  }
  rows.folder_extensions = FolderExtensionList();
  return rows;
}

std::string HelpText(Language language) {
  return UsageText(language) + '\n' + words::Help(language, RowLists(language));
}

int RunTemplateCommand(const Options& options, const Context& context) {
#ifdef TUVO_HAVE_XLSXWRITER
  const Language language = context.language;
  if (options.list) {
    if (!options.operands.empty() || options.output)
      return UsageError(context, words::ListTakesNothingElse(language));
    return RunTemplate(options, context.out, context.err, language);
  }
  if (options.operands.size() != 1)
    return UsageError(context, words::TemplateTakesOneKind(language));
  if (!writing::KindNamed(options.operands[0]))
    return UsageError(context,
                      words::UnknownTemplate(language, options.operands[0], RowLists(language)));
  if (!options.output || options.output->empty())
    return UsageError(context, words::TemplateNeedsOutput(language));
  return RunTemplate(options, context.out, context.err, language);
#else
  (void)options;
  context.err << "tuvo-cli: " << words::NoTemplateCommand(context.language) << '\n';
  return kExitConversionFailed;
#endif
}

// The table of commands, a small one of our own over the option table of
// options.cpp: the name, the usage line of its operands and options (in
// cli_words.cpp), the options it takes beside --help, and what runs it once
// the options given were checked against the row.
struct Command {
  std::string_view name;
  std::string (*usage)(Language language);  // its operands and options
  unsigned options;
  int (*run)(const Options& options, const Context& context);
};

constexpr Command kCommands[] = {
    {"convert", words::ConvertUsage,
     kOutputOption | kOutputDirOption | kJsonOption | kQuietOption | kRecursiveOption |
         kVerboseOption,
     [](const Options& options, const Context& context) {
       const int status =
           RunConvert(options, context.out, context.err, context.spreadsheet, context.interactive);
       if (status == kExitUsage)
         context.err << UsageText(context.language) << words::SeeHelp(context.language) << '\n';
       return status;
     }},
    {"check", words::CheckUsage,
     kJsonOption | kQuietOption | kRecursiveOption | kAllOption | kVerboseOption,
     [](const Options& options, const Context& context) {
       if (options.operands.empty())
         return UsageError(context, words::NoWorkbookGiven(context.language));
       return RunCheck(options, context.out, context.err, context.spreadsheet, context.interactive);
     }},
    {"template", words::TemplateUsage, kOutputOption | kListOption | kQuietOption,
     RunTemplateCommand},
    {"cells", words::CellsUsage, kRowsOption | kColumnsOption | kJsonOption,
     [](const Options& options, const Context& context) {
       if (options.operands.size() != 1)
         return UsageError(context, words::CellsTakesOneWorkbook(context.language));
       return RunCells(options, context.out, context.err, context.spreadsheet);
     }},
};

const Command* CommandNamed(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// A first argument that is no command but a workbook or folder: converted.
bool NamesAWorkbook(const std::string& argument) {
  std::error_code error;
  return IsWorkbookName(argument) || std::filesystem::exists(platform::PathOf(argument), error);
}

}  // namespace

std::string UsageText(Language language) {
  std::vector<std::string> commands;
  for (const Command& command : kCommands) commands.push_back(command.usage(language));
  return words::Usage(language, commands);
}

namespace {

// Standard output and error flushed and checked: a write that failed there
// fails the run as a file's would, its cause on standard error.
int Checked(int status, std::ostream& out, std::ostream& err) {
  const int error = FlushStandardOutput(out);
  if (error != 0) {
    if (!MarkFailureReported(out)) {
      const Language language = LanguageOfLocale();
      ConsoleUserInterface ui(err, false, false, language, "tuvo-cli: ");
      ui.Trace("cannot write to standard output: " + std::string(std::strerror(error)));
      ui.ShowWarning(StandardOutputFault(language, error));
    }
    if (status == kExitSuccess) status = kExitConversionFailed;
  }
  err.flush();
  if (err.fail() && status == kExitSuccess) status = kExitConversionFailed;
  return status;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const SpreadsheetFactory& spreadsheet, bool interactive) {
  const Context context{out, err, spreadsheet, interactive, LanguageOfLocale()};
  const Language language = context.language;
  if (args.empty()) return UsageError(context, words::NoCommand(language));
  const std::string& first = args[0];
  const bool asks_help = first == "--help" || first == "-h" || first == "help";
  if (asks_help || first == "--version" || first == "-V") {
    if (args.size() > 1)
      return UsageError(context, words::UnexpectedArgument(language, args[1], first));
    if (asks_help) {
      out << HelpText(language);
    } else {
      out << "tuvo-cli " << TUVO_VERSION << '\n';
    }
    return kExitSuccess;
  }
  const Command* command = CommandNamed(first);
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == nullptr) {
    // `tuvo-cli 工作簿.xlsx` and `tuvo-cli -o 输出.xml 工作簿.xlsx` convert.
    if (first[0] != '-' && !NamesAWorkbook(first))
      return UsageError(context, words::UnknownCommand(language, first));
    command = CommandNamed("convert");
    rest = args;
  }
  Options options;
  options.command = std::string(command->name);
  if (const auto problem = ParseOptions(rest, options, language)) {
    return UsageError(context, *problem);
  }
  if (options.help) {
    out << HelpText(language);
    return kExitSuccess;
  }
  for (unsigned bit = 1; bit <= kColumnsOption; bit <<= 1) {
    if ((options.given & bit) != 0 && (command->options & bit) == 0 && bit != kHelpOption) {
      return UsageError(context,
                        words::NotAnOptionOf(language, OptionName(OptionBit(bit)), command->name));
    }
  }
  // What no command catches itself (a full memory, a library's own failure)
  // is said in our words; the library's text only with --verbose.
  try {
    return command->run(options, context);
  } catch (const std::exception& error) {
    context.err << "tuvo-cli: " << words::InternalError(language) << '\n';
    if (options.verbose) context.err << "tuvo-cli: " << error.what() << '\n';
  }
  return kExitConversionFailed;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const SpreadsheetFactory& spreadsheet, bool interactive) {
  return Checked(RunCommand(args, out, err, spreadsheet, interactive), out, err);
}

}  // namespace tuvo::cli
