// The freight transport invoice document (InvoiceKind 2): root business, one
// body per document row holding fifteen field lines, then one group per fee
// line (the document row's own first, then one per fee row that follows).
#pragma once

#include <cstdint>

namespace tuvo {

class ConversionRun;

// Writes the document from the first line to the hand-over to the common
// ending. Returns the number of invoices, or -1 after a warning.
std::int32_t WriteFreightInvoiceDocument(ConversionRun& run);

}  // namespace tuvo
