#include "cli/template_command.h"

#include <filesystem>
#include <system_error>

#include "cli/blank_template.h"
#include "cli/cli.h"
#include "cli/console_ui.h"
#include "engine/convert_to_xml.h"
#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "platform/files.h"

namespace tuvo::cli {

int RunTemplate(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.list) {
    for (const InvoiceKind kind :
         {InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice, InvoiceKind::kVehicleInvoice}) {
      const TemplateLayout& layout = LayoutOf(kind);
      out << static_cast<int>(kind) << "  " << KindName(kind)
          << std::string(9 - KindName(kind).size(), ' ') << ToUtf8(layout.title) << "  ("
          << layout.columns << " columns, header in row " << layout.header_row
          << ", invoices from row " << layout.first_data_row << ")\n";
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
  try {
    if (const auto failure = WriteBlankTemplate(*kind, path)) {
      err << "tuvo-cli: " << path << ": the template could not be written: " << *failure << '\n';
      return kExitConversionFailed;
    }
  } catch (const platform::FileError& failure) {
    err << "tuvo-cli: " << path << ": " << OutputFileProblem(LanguageOfLocale(), failure, path)
        << '\n';
    return kExitConversionFailed;
  }
  if (!options.quiet) out << path << '\n';
  return kExitSuccess;
}

}  // namespace tuvo::cli
