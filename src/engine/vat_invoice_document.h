// The VAT invoice data document (InvoiceKind 1): root Kp, one Fp per invoice
// row, one Sph per goods line, and the invoice count in the Zsl line near the
// top, written as a placeholder and rewritten in place at byte 52 at the end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo {

class ConversionRun;

// Writes the document from the first line to the hand-over to the common
// ending. Returns the number of invoices, or -1 after a warning.
std::int32_t WriteVatInvoiceDocument(ConversionRun& run);

// The count line as the head is written: the count 0 and six blanks after the
// closing tag, which give the final count room for seven digits.
inline constexpr std::string_view kVatCountPlaceholderLine = " <Zsl>0</Zsl>      ";

// Where the rewrite starts: the CR that ends " <Fpxx>".
inline constexpr std::uint64_t kVatCountRewriteOffset = 52;

// The bytes written over the head at kVatCountRewriteOffset: CR LF, " <Zsl>",
// the count in decimal, "</Zsl>", CR LF. Bytes of the placeholder line beyond
// them keep their content. Raises OutputFileError for a count that is
// negative or has more than seven digits, which would run into the next line.
std::string VatCountRewrite(std::int32_t count);

}  // namespace tuvo
