// Fuzz target: any bytes given as a compound file either fail with a
// SpreadsheetError or yield streams no larger than the input itself.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/xls/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const tuvo::xls::CompoundFile container(bytes, "fuzz.xls");
    for (const auto& stream : container.RootStreams()) {
      try {
        const auto content = container.ReadStream(stream);
        if (content.size() != stream.size || content.size() > size) __builtin_trap();
      } catch (const tuvo::SpreadsheetError&) {
      }
    }
  } catch (const tuvo::SpreadsheetError&) {
  }
  return 0;
}
