// What the fast readers of a large part (the inflater, zip/part_inflater.h,
// and the XML scanner, xml/xml_scanner.h) raise on input they cannot tell is
// plainly valid. The reader that chose the fast path (xlsx/fast_path.h) then
// reads the whole part again through libzip and expat, whose result and
// description stand; a FastPathFailure never leaves the reader.
#pragma once

#include <exception>

namespace tuvo::zip {

class FastPathFailure : public std::exception {
 public:
  // `reason` is a string literal saying what was not accepted (for debugging).
  explicit FastPathFailure(const char* reason) noexcept : reason_(reason) {}
  const char* what() const noexcept override { return reason_; }

 private:
  const char* reason_;
};

}  // namespace tuvo::zip
