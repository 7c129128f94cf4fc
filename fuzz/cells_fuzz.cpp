// Fuzz target: the cells command's --rows text. ParseRows is held to a plain
// reference reading of "FIRST-LAST", "FIRST-" and "ROW", and the rows listed
// never go past the sheet's last row, whatever the numbers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/cells_command.h"

namespace {

// A positive 32-bit number written in decimal digits alone (leading zeros
// allowed).
std::optional<std::int64_t> Reference(const std::string& digits) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return std::nullopt;
  }
  if (value < 1 || value > INT32_MAX) return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<tuvo::cli::RowRange> range = tuvo::cli::ParseRows(text);
  const std::size_t dash = text.find('-');
  const auto first = Reference(text.substr(0, dash));
  std::optional<std::int64_t> last = first;
  bool valid = first.has_value();
  if (valid && dash != std::string::npos) {
    last = dash + 1 == text.size() ? std::nullopt : Reference(text.substr(dash + 1));
    valid = dash + 1 == text.size() || (last && *last >= *first);
  }
  if (range.has_value() != valid) std::abort();
  if (!range) return 0;
  if (range->first != *first || range->last.has_value() != last.has_value()) std::abort();
  if (last && *range->last != *last) std::abort();
  for (const std::int32_t row_count : {0, 1, 1'048'576, INT32_MAX}) {
    const std::int64_t listed = tuvo::cli::LastRowListed(*range, row_count);
    if (listed > 1'048'576 || (range->last && listed > *range->last)) std::abort();
  }
  return 0;
}
