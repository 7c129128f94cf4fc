/*
 * Prints the list of template layouts, or writes one blank workbook to a path that is still free.
 * The target and its folder are tested before the writer is called. The writer's failure arrives
 * either as a returned description or as a thrown FileError, and both end in a message on `err`
 * and kExitConversionFailed.
 */
#include "cli/template_command.h"

#include <filesystem>
#include <system_error>

#include "cli/cli.h"
#include "cli/cli_words.h"
#include "engine/convert_to_xml.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "writing/blank_template.h"
#include "writing/xlsxwriter_calls.h"

namespace tuvo::cli {
namespace {

// What the blank workbook's writer ran into, from its description.
words::TemplateFailure FailureOf(const std::string& description) {
  const writing::XlsxwriterCalls& lxw = writing::Xlsxwriter();
  // The writer reports a failure as text, so the text is compared with libxlsxwriter's own strings
  // for these errors; a description that matches none becomes kOther.
  if (description == lxw.lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE) ||
      description == lxw.lxw_strerror(LXW_ERROR_CREATING_TMPFILE) ||
      description == "the workbook could not be created") {
    return words::TemplateFailure::kCannotCreate;
  }
  if (description == lxw.lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED))
    return words::TemplateFailure::kMemory;
  return words::TemplateFailure::kOther;
}

}  // namespace

int RunTemplate(const Options& options, std::ostream& out, std::ostream& err, Language language) {
  if (options.list) {
    for (const TemplateLayout* layout : Layouts()) {
      out << words::TemplateListLine(language, static_cast<int>(layout->kind), layout->command_name,
                                     ToUtf8(layout->title), layout->columns, layout->header_row,
                                     layout->first_data_row)
          << '\n';
    }
    return kExitSuccess;
  }
  // Precondition: there is an operand, it names a kind, and an output path was given; `kind` is
  // dereferenced at the write below.
  const std::optional<InvoiceKind> kind = writing::KindNamed(options.operands[0]);
  const std::string& path = *options.output;
  std::error_code error;
  // exists() follows links and so reports a link with a missing target as absent; is_symlink()
  // catches that link, and its name counts as taken too.
  if (std::filesystem::exists(platform::PathOf(path), error) ||
      std::filesystem::is_symlink(platform::PathOf(path), error)) {
    err << "tuvo-cli: " << words::TemplateExists(language, path) << '\n';
    return kExitConversionFailed;
  }
  // A missing folder is told here: libxlsxwriter would print its own English line.
  const std::filesystem::path folder = platform::PathOf(path).parent_path();
  // A bare name such as "a.xlsx" has an empty parent path, meaning the current folder, so there is
  // nothing to test.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    err << "tuvo-cli: "
        << words::TemplateNotWritten(
               language, path,
               words::TemplateWriteCause(language, words::TemplateFailure::kNoFolder, {}))
        << '\n';
    return kExitConversionFailed;
  }
  try {
    if (const auto failure = writing::WriteBlankTemplate(*kind, path)) {
      err << "tuvo-cli: "
          << words::TemplateNotWritten(
                 language, path, words::TemplateWriteCause(language, FailureOf(*failure), *failure))
          << '\n';
      return kExitConversionFailed;
    }
  } catch (const platform::FileError& failure) {
    // The path cannot take a file (read-only, held open, a device name): the words a conversion
    // uses.
    err << "tuvo-cli: " << path << ": " << OutputFileProblem(language, failure, path) << '\n';
    return kExitConversionFailed;
  }
  if (!options.quiet) out << path << '\n';
  return kExitSuccess;
}

}  // namespace tuvo::cli
