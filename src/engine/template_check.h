// The two tests of a template: the header row against the kind's header
// texts, and one written value against its column's byte limit.
#pragma once

#include <string>
#include <string_view>

#include "engine/invoice_kind.h"
#include "engine/ui_port.h"

namespace tuvo {

// Where a header was read, for the warning's detail: the workbook and sheet.
struct HeaderPlace {
  std::string file;
  std::string sheet;
  // The header cell right of the template's last column, as read: where an
  // inserted column pushes the last header.
  std::u16string after_last = {};
};

// Compares masterplate[1..N] with the kind's header texts, column by column,
// as whole texts (no trimming, no case folding; an empty cell never matches).
// Returns 1 when all N match. Otherwise it returns -1 after showing the
// template warning through `ui`:
//   - once, when one inserted, deleted or swapped column explains every
//     difference (the found headers aligned with the template's): its detail
//     says which column is extra, missing or swapped, and that the rest
//     match once that is undone;
//   - else once with every differing column in its detail (cell, expected
//     and found text, the one or two characters they differ in), or, with
//     `each_column` (a check), once for each differing column.
// A kind other than 1, 2 or 3 returns -1 without any message.
int CheckTemplateHeader(InvoiceKind kind, const Masterplate& masterplate, UserInterface& ui,
                        const HeaderPlace& place = {}, bool each_column = false);

// True when `text` (the escaped GBK bytes of one value) takes at most the
// byte limit of `column` (1 to N) in the kind's limit table; a limit of 0, and
// a column outside 1 to N, has no limit. Shows nothing.
bool CheckFieldLength(InvoiceKind kind, std::string_view text, int column);

// The byte limit of `column` in the kind's table (0: no limit).
int FieldLimit(InvoiceKind kind, int column);

}  // namespace tuvo
