// The motor vehicle invoice document (InvoiceKind 3): root business, one body
// of 24 element lines per data row.
#pragma once

#include <cstdint>

namespace tuvo {

class ConversionRun;

// Writes the document from the first line to the hand-over to the common
// ending. Returns the number of documents (R - 2), or -1 after a warning.
std::int32_t WriteVehicleInvoiceDocument(ConversionRun& run);

}  // namespace tuvo
