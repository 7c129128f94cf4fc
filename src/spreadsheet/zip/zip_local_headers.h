// The zip format names each entry twice: in the central directory, which
// this reader (through libzip) goes by, and in a local header before the
// entry's data, which other programs may go by. An archive whose two records
// of an entry disagree could show one program one workbook and another a
// different one; it is refused as damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tuvo::zip {

// Reads `size` bytes at `offset` into `buffer`; false when the file holds
// fewer.
using ReadAt = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;

// The number of records in the central directory, counted up to `limit` + 1
// (so a count over `limit` says there are more); 0 when the directory cannot
// be found, which libzip then reports.
std::uint64_t CountEntries(std::uint64_t file_size, const ReadAt& read, std::uint64_t limit);

// Compares each entry's local header with its central directory record: the
// signature, the name, the compression method, and the checksum and sizes
// where the local header carries them (not when a data descriptor follows
// the data). Returns a description of the first disagreement, or an empty
// string (also when the directory cannot be found, which libzip reports).
std::string CompareLocalHeaders(std::uint64_t file_size, const ReadAt& read);

}  // namespace tuvo::zip
