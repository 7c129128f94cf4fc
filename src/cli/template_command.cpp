#include "cli/template_command.h"

#include <filesystem>
#include <system_error>

#include "cli/blank_template.h"
#include "cli/cli.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "platform/files.h"

namespace tuvo::cli {

int RunTemplate(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.list) {
    for (const TemplateLayout* layout : Layouts()) {
      out << static_cast<int>(layout->kind) << "  " << layout->command_name
          << std::string(9 - layout->command_name.size(), ' ') << ToUtf8(layout->title) << "  ("
          << layout->columns << " columns, header in row " << layout->header_row
          << ", invoices from row " << layout->first_data_row << ")\n";
    }
    return kExitSuccess;
  }
  const std::optional<InvoiceKind> kind = KindNamed(options.operands[0]);
  const std::string& path = *options.output;
  std::error_code error;
  if (std::filesystem::exists(platform::PathOf(path), error) ||
      std::filesystem::is_symlink(platform::PathOf(path), error)) {
    err << "tuvo-cli: " << path
        << ": the file exists already; choose another name (a template never overwrites a file)\n";
    return kExitConversionFailed;
  }
  if (const auto failure = WriteBlankTemplate(*kind, path)) {
    err << "tuvo-cli: " << path << ": the template could not be written: " << *failure << '\n';
    return kExitConversionFailed;
  }
  if (!options.quiet) out << path << '\n';
  return kExitSuccess;
}

}  // namespace tuvo::cli
