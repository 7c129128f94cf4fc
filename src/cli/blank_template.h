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

namespace tuvo::cli {

// The kind a command line names: a layout's command name or its number
// ("vat", "freight", "vehicle", "1", "2" or "3").
std::optional<InvoiceKind> KindNamed(std::string_view name);
// The kind's command name: "vat", "freight" or "vehicle".
std::string_view KindName(InvoiceKind kind);
// Every name KindNamed takes, for usage texts: "vat, freight, vehicle, or 1, 2, 3".
std::string KindNames();

// Called before the workbook is closed, to add rows (tests fill invoices in).
using AddRows = std::function<void(lxw_workbook*, lxw_worksheet*)>;

// Writes the blank template of `kind` to `path`. Returns libxlsxwriter's
// description of a failure, or nothing.
std::optional<std::string> WriteBlankTemplate(InvoiceKind kind, const std::string& path,
                                              const AddRows& add_rows = {});

}  // namespace tuvo::cli
