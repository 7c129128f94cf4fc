// A stream of bytes read front to back: an inflated part, or such a stream
// read ahead on another thread. The XML parsers read through this interface.
#pragma once

#include <cstddef>

namespace tuvo::zip {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`; returns 0 at the end, and
  // only there.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

}  // namespace tuvo::zip
