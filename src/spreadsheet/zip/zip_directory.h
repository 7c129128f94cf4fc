// The central directory of a plain zip archive, read by this reader itself so
// that opening a workbook needs no libzip (zip_package.h loads it only when a
// part needs it). Plain is what every spreadsheet program writes: one disk,
// no zip64 records, no archive comment, the directory right before its end
// record and nothing else that looks like an end record in the last 64 KiB,
// each record's name printable ASCII without Unicode path or zip64 fields,
// and its extra fields exactly filling their room. Of such an archive libzip
// lists exactly these entries, in this order, under these names; any other
// archive is left to libzip, which opens it or says why it cannot (tests
// and the zip_directory fuzz target compare the two).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/zip/zip_local_headers.h"

namespace tuvo::zip {

// One record of the central directory.
struct DirectoryEntry {
  std::string name;
  std::uint16_t flags = 0;   // general purpose bits (bit 0: encrypted)
  std::uint16_t method = 0;  // 0 stored, 8 deflated, ...
  std::uint32_t crc = 0;     // of the inflated bytes
  std::uint64_t stored_size = 0;
  std::uint64_t size = 0;  // inflated
  std::uint64_t local_header_offset = 0;

  bool encrypted() const { return (flags & 1u) != 0; }
};

struct PlainDirectory {
  std::vector<DirectoryEntry> entries;
  std::uint64_t offset = 0;  // where the directory starts: every entry's bytes lie before
};

// The directory of the archive of `file_size` bytes that `read` reads, when
// the archive is plain; nothing otherwise.
std::optional<PlainDirectory> ReadPlainDirectory(std::uint64_t file_size, const ReadAt& read);

// Where the stored bytes of `entry` begin: after its local header, whose
// name and extra field lengths are its own. Nothing when the header cannot
// be read or its stored bytes would pass `end` (the directory's start).
std::optional<std::uint64_t> StoredBytesOffset(const DirectoryEntry& entry, std::uint64_t end,
                                               const ReadAt& read);

}  // namespace tuvo::zip
