// The shared string table: every <si> item's text, decoded once when the
// workbook opens and held for the cells that refer to it by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xlsx/zip_package.h"

namespace tuvo::xlsx {

class SharedStrings {
 public:
  std::size_t size() const { return ends_.size(); }
  // The text of item `index`; the caller checks the index against size().
  std::u16string_view Get(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::u16string_view(text_).substr(begin, ends_[index] - begin);
  }

  // Used while reading the part.
  std::u16string& text() { return text_; }
  void EndItem() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }

 private:
  std::u16string text_;              // all items, one after another
  std::vector<std::uint32_t> ends_;  // end of each item in text_ (the part limit keeps it below 4G)
};

// The longest text one string item may hold, in UTF-16 code units. Excel
// itself stops at 32767 characters; other writers may go further.
inline constexpr std::size_t kMaxItemLength = 1u << 20;

SharedStrings ReadSharedStrings(const ZipPackage& package, std::string_view part,
                                const PackageLimits& limits);

}  // namespace tuvo::xlsx
