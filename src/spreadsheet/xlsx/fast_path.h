// The one place the .xlsx reader chooses between its two ways of reading a
// large part (a worksheet, the shared strings). The fast path is the reader's
// own inflater and XML scanner, which accept only input they can tell is
// plainly valid; on anything else they raise FastPathFailure, and the whole
// part is read again from its start through libzip and expat (the reference
// path), whose result and description stand. Nothing else falls back, and a
// FastPathFailure never leaves the reader.
#pragma once

#include <cstdint>

#include "spreadsheet/zip/fast_path_failure.h"

namespace tuvo::xlsx {

// How a workbook reads its large parts: fast (falling back to the reference
// path), or on the reference path alone (for tests that hold the two side by
// side).
enum class ReadPath { kFast, kReference };

// The parts read again on the reference path after the fast path failed,
// since the process started; tests and benchmarks look at it.
std::uint64_t ReferenceRereads() noexcept;
void CountReferenceReread() noexcept;

// Reads a whole part with `read_fast` unless `path` is kReference; should it
// raise FastPathFailure, reads it again with `read_reference`. Each returns
// the part's result.
template <typename ReadFast, typename ReadReference>
auto ReadFastOrReference(ReadPath path, ReadFast read_fast, ReadReference read_reference)
    -> decltype(read_reference()) {
  if (path == ReadPath::kFast) {
    try {
      return read_fast();
    } catch (const zip::FastPathFailure&) {
      CountReferenceReread();
    }
  }
  return read_reference();
}

}  // namespace tuvo::xlsx
