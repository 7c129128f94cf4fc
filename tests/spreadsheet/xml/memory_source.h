// Bytes in memory as a source for the XML layer's parsers, handed over a
// given number at a time, so a test can cut a document anywhere.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "spreadsheet/zip/byte_source.h"

namespace tuvo::xml {

// Hands over the bytes `piece` at a time.
class MemorySource : public zip::ByteSource {
 public:
  MemorySource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = std::min({capacity, piece_, bytes_.size() - offset_});
    bytes_.copy(buffer, n, offset_);
    offset_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t offset_ = 0;
};

}  // namespace tuvo::xml
