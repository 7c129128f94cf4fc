#include "spreadsheet/zip/zip_directory.h"

#include <algorithm>
#include <cstring>

namespace tuvo::zip {
namespace {

constexpr std::size_t kEndSize = 22;
constexpr std::size_t kRecordSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::uint32_t kFieldSentinel = 0xFFFFFFFF;
// libzip looks for end records in the last 65,535 + 22 + 20 bytes (the
// longest comment, the end record, a zip64 locator): a plain archive has
// one only, its own, in a little more than that.
constexpr std::size_t kEndSearchBytes = 65535 + 22 + 20 + 64;
// General purpose bits that make libzip read a record another way: strong
// encryption, an encrypted central directory.
constexpr std::uint32_t kStrangeFlags = (1u << 6) | (1u << 13);
// A workbook's directory takes a few kilobytes; a larger one than this is
// left to libzip rather than read into memory here.
constexpr std::uint64_t kLargestDirectory = 16u << 20;

std::uint64_t Le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

bool HasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 'P' && p[1] == 'K' && p[2] == third && p[3] == fourth;
}

// The extra fields of a record: each a 4-byte header and its data, together
// exactly `size` bytes, none of the kinds that change what libzip lists
// (zip64 sizes, Unicode path and comment, AES encryption).
bool PlainExtraFields(const unsigned char* p, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (size - at < 4) return false;
    const std::uint64_t id = Le(p + at, 2);
    const std::size_t length = static_cast<std::size_t>(Le(p + at + 2, 2));
    if (id == 0x0001 || id == 0x7075 || id == 0x6375 || id == 0x9901) return false;
    if (length > size - at - 4) return false;
    at += 4 + length;
  }
  return true;
}

bool PlainName(const unsigned char* p, std::size_t size) {
  if (size == 0) return false;
  return std::all_of(p, p + size, [](unsigned char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

std::optional<PlainDirectory> ReadPlainDirectory(std::uint64_t file_size, const ReadAt& read) {
  if (file_size < kEndSize || file_size > kFieldSentinel) return std::nullopt;
  const std::uint64_t end_at = file_size - kEndSize;
  const std::size_t tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(file_size, kEndSearchBytes));
  std::vector<unsigned char> tail(tail_size);
  if (!read(file_size - tail_size, tail.data(), tail.size())) return std::nullopt;
  // The end record, with no comment, and no other end record or zip64
  // locator anywhere libzip would look.
  const unsigned char* const tail_end = tail.data() + tail.size();
  for (const unsigned char* p = tail.data(); tail_end - p >= 4; ++p) {
    p = static_cast<const unsigned char*>(
        std::memchr(p, 'P', static_cast<std::size_t>(tail_end - p - 3)));
    if (p == nullptr) break;
    if (p[1] != 'K') continue;
    if (HasSignature(p, 5, 6) && tail_end - p != static_cast<std::ptrdiff_t>(kEndSize))
      return std::nullopt;
    if (HasSignature(p, 6, 7) || HasSignature(p, 6, 6)) return std::nullopt;
  }
  const unsigned char* e = tail.data() + tail.size() - kEndSize;
  if (!HasSignature(e, 5, 6) || Le(e + 4, 2) != 0 || Le(e + 6, 2) != 0 ||
      Le(e + 8, 2) != Le(e + 10, 2) || Le(e + 20, 2) != 0) {
    return std::nullopt;
  }
  const std::uint64_t count = Le(e + 10, 2);
  const std::uint64_t directory_size = Le(e + 12, 4);
  const std::uint64_t directory_at = Le(e + 16, 4);
  if (count == 0 || count == 0xFFFF || directory_size > end_at ||
      directory_size > kLargestDirectory || directory_at != end_at - directory_size) {
    return std::nullopt;
  }
  std::vector<unsigned char> directory(static_cast<std::size_t>(directory_size));
  if (!read(directory_at, directory.data(), directory.size())) return std::nullopt;

  PlainDirectory plain;
  plain.offset = directory_at;
  std::vector<DirectoryEntry>& entries = plain.entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (directory.size() - at < kRecordSize) return std::nullopt;
    const unsigned char* c = directory.data() + at;
    const auto name_length = static_cast<std::size_t>(Le(c + 28, 2));
    const auto extra_length = static_cast<std::size_t>(Le(c + 30, 2));
    const auto comment_length = static_cast<std::size_t>(Le(c + 32, 2));
    const std::size_t record = kRecordSize + name_length + extra_length + comment_length;
    if (!HasSignature(c, 1, 2) || directory.size() - at < record) return std::nullopt;
    DirectoryEntry entry;
    entry.flags = static_cast<std::uint16_t>(Le(c + 8, 2));
    entry.method = static_cast<std::uint16_t>(Le(c + 10, 2));
    entry.crc = static_cast<std::uint32_t>(Le(c + 16, 4));
    entry.stored_size = Le(c + 20, 4);
    entry.size = Le(c + 24, 4);
    entry.local_header_offset = Le(c + 42, 4);
    if ((entry.flags & kStrangeFlags) != 0 || Le(c + 34, 2) != 0 ||
        entry.stored_size == kFieldSentinel || entry.size == kFieldSentinel ||
        entry.local_header_offset == kFieldSentinel ||
        entry.local_header_offset + kLocalSize + name_length > directory_at ||
        !PlainName(c + kRecordSize, name_length) ||
        !PlainExtraFields(c + kRecordSize + name_length, extra_length)) {
      return std::nullopt;
    }
    entry.name.assign(reinterpret_cast<const char*>(c + kRecordSize), name_length);
    entries.push_back(std::move(entry));
    at += record;
  }
  if (at != directory.size()) return std::nullopt;
  return plain;
}

std::optional<std::uint64_t> StoredBytesOffset(const DirectoryEntry& entry, std::uint64_t end,
                                               const ReadAt& read) {
  unsigned char fixed[kLocalSize];
  if (!read(entry.local_header_offset, fixed, sizeof fixed) || !HasSignature(fixed, 3, 4))
    return std::nullopt;
  const auto name_length = static_cast<std::size_t>(Le(fixed + 26, 2));
  const auto extra_length = static_cast<std::size_t>(Le(fixed + 28, 2));
  // libzip reads the local header's extra fields as well before the bytes.
  std::vector<unsigned char> extra(extra_length);
  if (Le(fixed + 18, 4) == kFieldSentinel || Le(fixed + 22, 4) == kFieldSentinel ||
      !read(entry.local_header_offset + kLocalSize + name_length, extra.data(), extra.size()) ||
      !PlainExtraFields(extra.data(), extra.size())) {
    return std::nullopt;
  }
  const std::uint64_t offset = entry.local_header_offset + kLocalSize + name_length + extra_length;
  if (offset > end || entry.stored_size > end - offset) return std::nullopt;
  return offset;
}

}  // namespace tuvo::zip
