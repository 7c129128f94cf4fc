// How the reader's fast path gives up. The large parts (worksheets, shared
// strings) are read by the reader's own inflater and XML scanner, which accept
// only input they can tell is plainly valid. On anything else they raise
// FastPathFailure, and the reader reads the part again from its start through
// libzip and expat (the reference path), whose result and description stand.
// A FastPathFailure never leaves the reader.
#pragma once

#include <cstdint>
#include <exception>

namespace tuvo::xlsx {

// Which path reads a part: the fast one, or the reference one alone.
enum class ReadPath { kFast, kReference };

class FastPathFailure : public std::exception {
 public:
  // `reason` is a string literal saying what was not accepted (for debugging).
  explicit FastPathFailure(const char* reason) noexcept : reason_(reason) {}
  const char* what() const noexcept override { return reason_; }

 private:
  const char* reason_;
};

// Counts the parts read again on the reference path after the fast path
// failed, since the process started; tests and benchmarks look at it.
void CountReferenceReread() noexcept;
std::uint64_t ReferenceRereads() noexcept;

}  // namespace tuvo::xlsx
