#include "spreadsheet/zip/zip_local_headers.h"

#include <algorithm>
#include <vector>

#include "spreadsheet/reading/read_failure.h"

namespace tuvo::zip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kFlagDataDescriptor = 1u << 3;

std::uint64_t Le(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The central directory: where it starts, its size and the entries it holds.
struct Directory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

bool FindDirectory(std::uint64_t file_size, const ReadAt& read, Directory& directory) {
  // The end record: 22 bytes and a comment of up to 65535, at the very end.
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, 22 + 65535);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  if (tail_size < 22 || !read(file_size - tail_size, tail.data(), tail.size())) return false;
  for (std::size_t at = tail.size() - 22 + 1; at-- > 0;) {
    const std::uint8_t* e = tail.data() + at;
    if (Le(e, 4) != kEndSignature || at + 22 + Le(e + 20, 2) != tail.size()) continue;
    directory.size = Le(e + 12, 4);
    directory.offset = Le(e + 16, 4);
    directory.entries = Le(e + 10, 2);
    if (directory.size != 0xFFFFFFFF && directory.offset != 0xFFFFFFFF &&
        directory.entries != 0xFFFF) {
      return true;
    }
    // Zip64: the locator just before the end record names the zip64 end record.
    const std::uint64_t end_at = file_size - tail_size + at;
    std::uint8_t locator[20];
    std::uint8_t end64[56];
    if (end_at < 20 || !read(end_at - 20, locator, sizeof locator) ||
        Le(locator, 4) != kZip64LocatorSignature ||
        !read(Le(locator + 8, 8), end64, sizeof end64) || Le(end64, 4) != kZip64EndSignature) {
      return false;
    }
    directory.entries = Le(end64 + 32, 8);
    directory.size = Le(end64 + 40, 8);
    directory.offset = Le(end64 + 48, 8);
    return true;
  }
  return false;
}

}  // namespace

std::uint64_t CountEntries(std::uint64_t file_size, const ReadAt& read, std::uint64_t limit) {
  Directory directory;
  if (!FindDirectory(file_size, read, directory) || directory.size > file_size) return 0;
  // The count the end record gives may have wrapped at 65536 (readers go by
  // the directory's size then), so the records themselves are counted.
  const std::uint64_t end = directory.offset + directory.size;
  std::uint64_t count = 0;
  std::uint8_t c[46];
  for (std::uint64_t at = directory.offset; at + 46 <= end && count <= limit; ++count) {
    if (!read(at, c, sizeof c) || Le(c, 4) != kCentralSignature) break;
    at += 46 + Le(c + 28, 2) + Le(c + 30, 2) + Le(c + 32, 2);
  }
  return count;
}

std::string CompareLocalHeaders(std::uint64_t file_size, const ReadAt& read) {
  Directory directory;
  if (!FindDirectory(file_size, read, directory) || directory.size > file_size) return {};
  std::vector<std::uint8_t> central(static_cast<std::size_t>(directory.size));
  if (!read(directory.offset, central.data(), central.size())) return {};
  std::vector<std::uint8_t> local;
  for (std::size_t at = 0; at + 46 <= central.size();) {
    const std::uint8_t* c = central.data() + at;
    if (Le(c, 4) != kCentralSignature) break;
    const auto flags = static_cast<std::uint32_t>(Le(c + 8, 2));
    const std::uint64_t method = Le(c + 10, 2);
    const std::uint64_t crc = Le(c + 16, 4);
    std::uint64_t stored = Le(c + 20, 4);
    std::uint64_t size = Le(c + 24, 4);
    const std::size_t name_length = static_cast<std::size_t>(Le(c + 28, 2));
    const std::size_t extra_length = static_cast<std::size_t>(Le(c + 30, 2));
    const std::size_t comment_length = static_cast<std::size_t>(Le(c + 32, 2));
    std::uint64_t offset = Le(c + 42, 4);
    const std::size_t next = at + 46 + name_length + extra_length + comment_length;
    if (next > central.size()) break;
    const std::string name(reinterpret_cast<const char*>(c + 46), name_length);
    // Zip64 sizes and offset, in that order, for the fields that overflowed.
    for (std::size_t e = 46 + name_length; e + 4 <= 46 + name_length + extra_length;) {
      const std::uint64_t id = Le(c + e, 2);
      const std::size_t length = static_cast<std::size_t>(Le(c + e + 2, 2));
      if (id == 1) {
        std::size_t field = e + 4;
        const std::size_t end = std::min(field + length, 46 + name_length + extra_length);
        for (std::uint64_t* value : {&size, &stored, &offset}) {
          if (*value != 0xFFFFFFFF) continue;
          if (field + 8 > end) break;
          *value = Le(c + field, 8);
          field += 8;
        }
      }
      e += 4 + length;
    }
    local.resize(30 + name_length);
    const auto differs = [&](const char* what) {
      return "the zip archive's entry \"" + reading::Excerpt(name) +
             "\" has a local header whose " + what +
             " differs from the central directory's (the package is damaged)";
    };
    // The fixed fields and, when the lengths agree, the name, in one read;
    // an entry at the very end of the file may be too short for the name.
    const bool whole = read(offset, local.data(), local.size());
    if (!(whole || read(offset, local.data(), 30)) || Le(local.data(), 4) != kLocalSignature) {
      return "the zip archive's entry \"" + reading::Excerpt(name) +
             "\" has no local header where the central directory says (the package is damaged)";
    }
    if (Le(local.data() + 26, 2) != name_length || !whole ||
        !std::equal(local.begin() + 30, local.end(), name.begin())) {
      return differs("name");
    }
    if (Le(local.data() + 8, 2) != method) return differs("compression method");
    if ((flags & kFlagDataDescriptor) == 0) {
      // Sizes of 0xFFFFFFFF stand for zip64 fields in the local extra field.
      const std::uint64_t local_stored = Le(local.data() + 18, 4);
      const std::uint64_t local_size = Le(local.data() + 22, 4);
      if (Le(local.data() + 14, 4) != crc) return differs("checksum");
      if ((local_stored != 0xFFFFFFFF && local_stored != stored) ||
          (local_size != 0xFFFFFFFF && local_size != size)) {
        return differs("size");
      }
    }
    at = next;
  }
  return {};
}

}  // namespace tuvo::zip
