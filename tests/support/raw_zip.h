// Zip archives written byte by byte, for shapes no zip library writes: parts
// that inflate to hundreds of megabytes from a few, two entries for one part,
// a local header that disagrees with the central directory.
//
// A large part is given as a prefix, a block repeated many times and a suffix.
// The block is deflated once after a full flush (so it refers to nothing
// before it) and its deflated bytes are written again for every repetition:
// a 400 MB part costs a few megabytes and milliseconds to make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::testing {

class RawZip {
 public:
  // An entry holding prefix + `repeat` copies of block + suffix, deflated.
  void Add(const std::string& name, std::string_view prefix, std::string_view block = {},
           std::size_t repeat = 0, std::string_view suffix = {});
  // The last entry's local header names it `local_name` instead (the central
  // directory keeps the name given to Add).
  void SetLocalName(const std::string& local_name);
  // The archive's bytes.
  std::string Finish() const;

 private:
  struct Entry {
    std::string name;
    std::string local_name;
    std::string deflated;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace tuvo::testing
