// A blank workbook of one template, written with libxlsxwriter: the title in
// A1, the header in its row, columns wide enough for their header, text
// format on every identifier column (so that a spreadsheet program keeps tax
// numbers, accounts, codes and telephone numbers as typed), a comment on each
// header cell with the column's byte limit and whether it must be filled, and
// the rows down to the header frozen. Everything comes from the layout table
// (invoice_kind.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/invoice_kind.h"

typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_workbook lxw_workbook;

namespace tuvo::writing {

// The kind a command line names: a layout's command name or its number
// ("vat", "freight", "vehicle", "1", "2" or "3").
std::optional<InvoiceKind> KindNamed(std::string_view name);
// The kind's command name: "vat", "freight" or "vehicle".
std::string_view KindName(InvoiceKind kind);
// Every name KindNamed takes, for usage texts: "vat, freight, vehicle, or 1, 2, 3".
std::string KindNames();

// Called before the workbook is closed, to add rows (tests fill invoices in).
using AddRows = std::function<void(lxw_workbook*, lxw_worksheet*)>;

// Writes the blank template of `kind` to `path` (UTF-8, any name the system
// takes). libxlsxwriter opens its file by a narrow name (in the ANSI code page
// on Windows), so it writes a scratch file of ours in the folder for
// temporary files, whose bytes then take the template's place through a
// replacement file (platform/replacement_file.h): where anything fails,
// nothing is left at `path` or in the scratch folder. Raises
// platform::FileError when `path` cannot be written; returns libxlsxwriter's
// description of its own failure, or nothing.
std::optional<std::string> WriteBlankTemplate(InvoiceKind kind, const std::string& path,
                                              const AddRows& add_rows = {});

}  // namespace tuvo::writing
