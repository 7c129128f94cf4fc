// The shared string table of a BIFF8 workbook (SST record, MS-XLS 2.4.265):
// every string that LABELSST cells refer to by index. The table continues in
// CONTINUE records; a string may break across them, and its characters then
// resume after a repeated flags byte. Rich-text runs and phonetic blocks are
// skipped: a cell's value is its characters only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xls/biff_records.h"

namespace tuvo::xls {

class SharedStringTable {
 public:
  // Reads the table from the SST record `sst` and the CONTINUE records that
  // follow it in `reader`. The counts in the record's header are not trusted:
  // the strings are read as far as the records hold them. `where` names the
  // file in descriptions.
  void Read(const Record& sst, RecordReader& reader, const std::string& where);

  std::size_t size() const { return ends_.size(); }
  // String `index` (below size()).
  std::u16string_view at(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::u16string_view(chars_).substr(begin, ends_[index] - begin);
  }

 private:
  std::u16string chars_;             // every string, one after another
  std::vector<std::uint32_t> ends_;  // end of each string in chars_
};

}  // namespace tuvo::xls
