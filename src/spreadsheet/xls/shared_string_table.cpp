#include "spreadsheet/xls/shared_string_table.h"

#include <algorithm>
#include <limits>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/xls/little_endian.h"

namespace tuvo::xls {
namespace {

constexpr std::size_t kMaxSharedStringChars = 64u << 20;

}  // namespace

void SharedStringTable::Read(const Record& sst, RecordReader& reader, const std::string& where) {
  chars_.clear();
  ends_.clear();
  const std::string what =
      where + ": the shared string table (SST record at offset " + std::to_string(sst.offset) + ")";
  ContinuedData data = ContinuedData::Collect(sst, reader, what);
  data.U32();  // references in the workbook; not needed
  const std::uint32_t claimed = data.U32();
  // A string takes at least three bytes, so the records bound the count.
  ends_.reserve(std::min<std::size_t>(claimed, (reader.offset() - sst.offset) / 3));
  while (!data.AtEnd()) {
    const std::size_t before = chars_.size();
    try {
      const std::uint16_t count = data.U16();
      ReadUnicodeStringBody(data, count, chars_);
    } catch (const SpreadsheetError&) {
      // Bytes after the last string the header announces are padding; a
      // string cut short before that is damage.
      if (ends_.size() >= claimed) {
        chars_.resize(before);
        break;
      }
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    what + " ends inside string " + std::to_string(ends_.size() + 1) + " of the " +
                        std::to_string(claimed) + " it claims");
    }
    // Held as UTF-16, as the .xlsx reader holds its shared strings, and
    // bounded as they are (64 MiB of text, 128 MiB held).
    if (chars_.size() > kMaxSharedStringChars) {
      reading::Fail(SpreadsheetFailure::kTooLarge, what + " holds more than " +
                                                       std::to_string(kMaxSharedStringChars) +
                                                       " characters, the limit of this reader");
    }
    ends_.push_back(static_cast<std::uint32_t>(chars_.size()));
  }
}

}  // namespace tuvo::xls
