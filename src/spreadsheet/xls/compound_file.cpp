/*
 * Opens a compound file held in memory and gives out the streams that lie directly in its root.
 * The constructor loads the FAT, then the directory, then the mini FAT; the order matters, since
 * the later two are found by following chains through the FAT, and the mini FAT is read only if
 * the directory lists a small stream. Streams below 4096 bytes are put together from the mini
 * stream, larger ones from the file's sectors. TakeStream avoids a copy of a large stream where
 * the layout of its sectors allows.
 */
#include "spreadsheet/xls/compound_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/xls/little_endian.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {
namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::uint32_t kHeaderDifatEntries = 109;
// Caps sector_count_, so a number that passes a check against the count can never be one of the
// special marks, which lie above this value.
constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kDirectoryEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;

constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

// Folds only a to z; other characters must match exactly when stream names are compared.
char16_t FoldAscii(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

std::string Hex32(std::uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  return out;
}

// How a sector number that is not a valid position reads in a description.
std::string SectorName(std::uint32_t sector) {
  switch (sector) {
    case kFreeSector:
      return "a free-sector mark";
    case 0xFFFFFFFD:
      return "a FAT-sector mark";
    case 0xFFFFFFFC:
      return "a DIFAT-sector mark";
    default:
      return "sector " + std::to_string(sector);
  }
}

}  // namespace

bool CompoundFile::HasSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kSignature &&
         std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

CompoundFile::CompoundFile(std::span<const std::uint8_t> bytes, std::string file)
    : bytes_(bytes), file_(std::move(file)) {
  // A missing signature means another kind of file and raises kNotAWorkbook; damage found after
  // this point raises kCorrupt.
  if (!HasSignature(bytes_)) {
    reading::Fail(SpreadsheetFailure::kNotAWorkbook,
                  file_ + ": not a compound file (no D0 CF 11 E0 signature at the start)");
  }
  ReadHeaderAndFat();
  ReadDirectory();
  ReadMiniFat();
}

void CompoundFile::Fail(const std::string& cause) const {
  reading::Fail(SpreadsheetFailure::kCorrupt, file_ + ": damaged compound file: " + cause);
}

// The header takes up the room of one whole sector, so sector 0 starts at sector_size_ and sector
// 3 of 512 bytes at 2048. The result is empty for a sector past the end of the file and short for
// one the file cuts off, so callers must check its size. The offset is reckoned in 64 bits because
// a large sector number times 4096 does not fit in 32.
std::span<const std::uint8_t> CompoundFile::Sector(std::uint32_t sector) const {
  const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) * sector_size_;
  if (offset >= bytes_.size()) return {};
  const std::uint64_t available = std::min<std::uint64_t>(sector_size_, bytes_.size() - offset);
  return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(available));
}

void CompoundFile::ReadHeaderAndFat() {
  if (bytes_.size() < kHeaderSize) {
    Fail("the file ends after " + std::to_string(bytes_.size()) +
         " bytes, inside the 512-byte header");
  }
  const std::uint8_t* h = bytes_.data();
  const std::uint16_t byte_order = ReadU16(h + 28);
  if (byte_order != 0xFFFE) {
    Fail("the byte order mark is " + Hex32(byte_order) + ", expected 0x0000FFFE (little-endian)");
  }
  major_version_ = ReadU16(h + 26);
  const std::uint16_t sector_shift = ReadU16(h + 30);
  const std::uint16_t mini_shift = ReadU16(h + 32);
  // Checked before the shift below uses it; both sizes allowed are multiples of the 128-byte
  // directory entry and of the 4-byte table entry.
  if (sector_shift != 9 && sector_shift != 12) {
    Fail("the sector size is 2^" + std::to_string(sector_shift) + " bytes, expected 512 or 4096");
  }
  if (mini_shift != 6) {
    Fail("the mini sector size is 2^" + std::to_string(mini_shift) + " bytes, expected 64");
  }
  sector_size_ = 1u << sector_shift;
  const std::uint32_t cutoff = ReadU32(h + 56);
  if (cutoff != kMiniStreamCutoff) {
    Fail("the mini stream cutoff is " + std::to_string(cutoff) + " bytes, expected 4096");
  }
  // A last sector that is cut short still counts. A file of 1,300 bytes with 512-byte sectors has
  // a body of 788 bytes and so 2 sectors, the second with 276 bytes.
  const std::uint64_t body = bytes_.size() > sector_size_ ? bytes_.size() - sector_size_ : 0;
  const std::uint64_t sectors = (body + sector_size_ - 1) / sector_size_;
  sector_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegularSector));

  const std::uint32_t fat_sector_count = ReadU32(h + 44);
  first_directory_sector_ = ReadU32(h + 48);
  first_mini_fat_sector_ = ReadU32(h + 60);
  const std::uint32_t first_difat_sector = ReadU32(h + 68);
  // This check comes before the tables are allocated, so their size is bounded by the file's real
  // size and not by the header's claim.
  if (fat_sector_count > sector_count_) {
    Fail("the header claims " + std::to_string(fat_sector_count) +
         " FAT sectors, but the file holds only " + std::to_string(sector_count_) + " sectors");
  }

  // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fat_sectors;
  fat_sectors.reserve(fat_sector_count);
  // The list starts at offset 76; its 109 entries of 4 bytes end exactly at the header's 512
  // bytes.
  for (std::uint32_t i = 0; i < kHeaderDifatEntries && fat_sectors.size() < fat_sector_count; ++i) {
    fat_sectors.push_back(ReadU32(h + 76 + 4 * i));
  }
  // The last 4 bytes of a DIFAT sector link to the next one, which leaves 127 entries in a sector
  // of 512 bytes.
  const std::uint32_t per_difat_sector = sector_size_ / 4 - 1;
  std::uint32_t difat = first_difat_sector;
  std::uint32_t difat_steps = 0;
  while (fat_sectors.size() < fat_sector_count) {
    if (difat >= sector_count_) {
      Fail("the list of FAT sectors ends after " + std::to_string(fat_sectors.size()) + " of the " +
           std::to_string(fat_sector_count) + " the header claims (the DIFAT chain reaches " +
           SectorName(difat) + ")");
    }
    // A chain without a loop cannot have more steps than the file has sectors.
    if (++difat_steps > sector_count_) Fail("the DIFAT chain loops");
    const auto sector = Sector(difat);
    // The sector must be whole, since its link stands at its very end.
    if (sector.size() < sector_size_)
      Fail("the file ends inside DIFAT sector " + std::to_string(difat));
    for (std::uint32_t i = 0; i < per_difat_sector && fat_sectors.size() < fat_sector_count; ++i) {
      fat_sectors.push_back(ReadU32(sector.data() + 4 * i));
    }
    difat = ReadU32(sector.data() + 4 * per_difat_sector);
  }

  const std::uint32_t per_sector = sector_size_ / 4;
  // Entries that a cut-off FAT sector does not supply stay free-sector marks, and a chain that
  // runs into one fails in Chain.
  fat_.assign(static_cast<std::size_t>(fat_sector_count) * per_sector, kFreeSector);
  for (std::size_t i = 0; i < fat_sectors.size(); ++i) {
    const std::uint32_t s = fat_sectors[i];
    if (s >= sector_count_) {
      Fail("FAT sector " + std::to_string(i) + " is " + SectorName(s) + ", outside the file's " +
           std::to_string(sector_count_) + " sectors");
    }
    const auto sector = Sector(s);
    for (std::size_t j = 0; j + 4 <= sector.size(); j += 4) {
      // The FAT sectors count as one table in the order of their list: with 128 entries each, the
      // entry at byte 8 of FAT sector 1 is the link of sector 130.
      fat_[i * per_sector + j / 4] = ReadU32(sector.data() + j);
    }
  }
}

// Follows the links in `table` from `start` until the end mark or until `wanted` sectors are
// found. A chain that ends early is returned short, so a caller that needs an exact length must
// compare it. `limit` is the number of sectors that exist, which can differ from the number the
// table covers; the check against it must come before `seen` is indexed, and the one against the
// table before the link is read.
std::vector<std::uint32_t> CompoundFile::Chain(std::uint32_t start,
                                               const std::vector<std::uint32_t>& table,
                                               std::uint32_t limit, std::size_t wanted,
                                               const std::string& what) const {
  std::vector<std::uint32_t> chain;
  std::vector<bool> seen(limit, false);
  std::uint32_t s = start;
  while (s != kEndOfChain && chain.size() < wanted) {
    if (s >= limit) {
      Fail("the sector chain of " + what + " reaches " + SectorName(s) + ", outside the " +
           std::to_string(limit) + " sectors there are");
    }
    if (s >= table.size()) {
      Fail("the sector chain of " + what + " reaches sector " + std::to_string(s) +
           ", which the allocation table does not cover");
    }
    if (seen[s]) Fail("the sector chain of " + what + " loops back to sector " + std::to_string(s));
    seen[s] = true;
    chain.push_back(s);
    s = table[s];
  }
  return chain;
}

std::vector<std::uint32_t> CompoundFile::RegularChain(std::uint32_t start, std::uint64_t size,
                                                      const std::string& what) const {
  // Comes before the rounding and the callers' allocations: a claimed size near the 64-bit maximum
  // would wrap in the sum below.
  if (size > static_cast<std::uint64_t>(sector_count_) * sector_size_) {
    Fail(what + " claims " + std::to_string(size) + " bytes, more than the whole file holds (" +
         std::to_string(bytes_.size()) + " bytes)");
  }
  // Rounded up: 5,000 bytes in sectors of 512 need 10. A chain that goes on beyond that is simply
  // not followed further.
  const std::size_t wanted = static_cast<std::size_t>((size + sector_size_ - 1) / sector_size_);
  const auto chain = Chain(start, fat_, sector_count_, wanted, what);
  if (chain.size() < wanted) {
    Fail("the sector chain of " + what + " ends after " +
         std::to_string(chain.size() * sector_size_) + " bytes, but the stream claims " +
         std::to_string(size));
  }
  return chain;
}

std::vector<std::uint8_t> CompoundFile::ReadRegular(std::uint32_t start, std::uint64_t size,
                                                    const std::string& what) const {
  const auto chain = RegularChain(start, size, what);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t s : chain) {
    // The last sector gives only the rest, for 5,000 bytes 392 after nine full sectors, so a file
    // that ends inside that sector is still read when those bytes are there.
    const std::size_t need =
        std::min<std::size_t>(sector_size_, static_cast<std::size_t>(size) - out.size());
    const auto sector = Sector(s);
    if (sector.size() < need) {
      Fail("the file ends inside sector " + std::to_string(s) + " of " + what +
           " (it is truncated)");
    }
    out.insert(out.end(), sector.begin(), sector.begin() + static_cast<std::ptrdiff_t>(need));
  }
  return out;
}

void CompoundFile::ReadDirectory() {
  // No length is given for the directory, so its chain is followed to the end mark; the loop check
  // in Chain bounds it.
  const auto chain = Chain(first_directory_sector_, fat_, sector_count_, SIZE_MAX, "the directory");
  const std::uint32_t per_sector = sector_size_ / kDirectoryEntrySize;
  std::vector<DirectoryEntry> entries;
  entries.reserve(chain.size() * per_sector);
  for (const std::uint32_t s : chain) {
    const auto sector = Sector(s);
    for (std::uint32_t i = 0; i < per_sector; ++i) {
      DirectoryEntry entry;
      // An entry that does not fit in a cut-off sector is still added below, unfilled, because the
      // links name entries by their position.
      if ((i + 1) * kDirectoryEntrySize <= sector.size()) {
        const std::uint8_t* e = sector.data() + i * kDirectoryEntrySize;
        const std::uint16_t name_bytes = ReadU16(e + 64);
        // The length is in bytes and includes the closing zero: "Workbook" has 18, hence 9 units,
        // of which 8 are kept. The cap of 32 units keeps the reads inside the 64-byte name field
        // whatever length is claimed.
        for (std::uint32_t c = 0; c + 1 < std::min<std::uint32_t>(name_bytes / 2, 32); ++c) {
          const char16_t ch = static_cast<char16_t>(ReadU16(e + 2 * c));
          if (ch == 0) break;
          entry.name.push_back(ch);
        }
        entry.type = e[66];
        entry.left = ReadU32(e + 68);
        entry.right = ReadU32(e + 72);
        entry.child = ReadU32(e + 76);
        entry.start_sector = ReadU32(e + 116);
        // In major version 3 only the low 32 bits are taken as the size.
        entry.size = major_version_ == 3 ? ReadU32(e + 120) : ReadU64(e + 120);
      }
      entries.push_back(std::move(entry));
    }
  }
  if (entries.empty() || entries[0].type != kTypeRoot) {
    Fail("the first directory entry is not the root storage");
  }
  // The root entry's own start and size describe the mini stream, which ReadMini reads like a
  // regular stream.
  mini_stream_start_ = entries[0].start_sector;
  mini_stream_size_ = entries[0].size;

  // Walk the root's children: a tree through the left and right links.
  std::vector<bool> seen(entries.size(), false);
  std::vector<std::uint32_t> pending;
  // The child links of storages are not followed, so streams inside them are not listed. An
  // explicit stack keeps a long run of links from using up the call stack.
  pending.push_back(entries[0].child);
  // Marks the root as visited, so that a link back to it is reported as a loop.
  seen[0] = true;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id == kNoEntry) continue;
    if (id >= entries.size()) {
      Fail("a directory link points to entry " + std::to_string(id) + ", but the directory holds " +
           std::to_string(entries.size()) + " entries");
    }
    if (seen[id]) Fail("the directory tree loops back to entry " + std::to_string(id));
    seen[id] = true;
    const DirectoryEntry& entry = entries[id];
    // An entry of another type is neither listed nor are its left and right links followed.
    if (entry.type != kTypeStream && entry.type != kTypeStorage) continue;
    if (entry.type == kTypeStream) {
      root_streams_.push_back(Stream{entry.name, entry.start_sector, entry.size});
    }
    pending.push_back(entry.right);
    pending.push_back(entry.left);
  }
  std::sort(root_streams_.begin(), root_streams_.end(),
            [](const Stream& a, const Stream& b) { return a.name < b.name; });
}

void CompoundFile::ReadMiniFat() {
  // Only streams below the cutoff live in the mini stream; the table is read
  // only when the file has any.
  if (first_mini_fat_sector_ == kEndOfChain || first_mini_fat_sector_ == kFreeSector) return;
  // Empty streams do not count, as ReadStream returns them without any chain. When no stream needs
  // the mini FAT, damage in it does not keep the file from opening.
  const bool needed = std::any_of(root_streams_.begin(), root_streams_.end(), [](const Stream& s) {
    return s.size > 0 && s.size < kMiniStreamCutoff;
  });
  if (!needed) return;
  const auto chain = Chain(first_mini_fat_sector_, fat_, sector_count_, SIZE_MAX, "the mini FAT");
  mini_fat_.reserve(chain.size() * (sector_size_ / 4));
  for (const std::uint32_t s : chain) {
    const auto sector = Sector(s);
    for (std::size_t j = 0; j + 4 <= sector.size(); j += 4)
      mini_fat_.push_back(ReadU32(sector.data() + j));
  }
}

// Sector numbers here count 64-byte pieces of the mini stream, not sectors of the file: mini
// sector 3 lies at offset 192. Each call reads the whole mini stream anew and frees it on return,
// so its cost follows the size of that stream rather than that of the one asked for.
std::vector<std::uint8_t> CompoundFile::ReadMini(std::uint32_t start, std::uint64_t size,
                                                 const std::string& what) const {
  const std::vector<std::uint8_t> mini_stream =
      ReadRegular(mini_stream_start_, mini_stream_size_, "the mini stream");
  const std::uint32_t mini_sectors =
      static_cast<std::uint32_t>((mini_stream.size() + kMiniSectorSize - 1) / kMiniSectorSize);
  const std::size_t wanted =
      static_cast<std::size_t>((size + kMiniSectorSize - 1) / kMiniSectorSize);
  const auto chain = Chain(start, mini_fat_, mini_sectors, wanted, what);
  if (chain.size() < wanted) {
    Fail("the mini sector chain of " + what + " ends after " +
         std::to_string(chain.size() * kMiniSectorSize) + " bytes, but the stream claims " +
         std::to_string(size));
  }
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t s : chain) {
    const std::size_t need =
        std::min<std::size_t>(kMiniSectorSize, static_cast<std::size_t>(size) - out.size());
    const std::size_t offset = static_cast<std::size_t>(s) * kMiniSectorSize;
    // Chain accepted only numbers below mini_sectors, so the offset lies inside the mini stream
    // and the subtraction cannot wrap. In a mini stream of 100 bytes, mini sector 1 has 36 bytes
    // to give.
    if (mini_stream.size() - offset < need) {
      Fail("the mini stream ends inside mini sector " + std::to_string(s) + " of " + what);
    }
    out.insert(out.end(), mini_stream.begin() + static_cast<std::ptrdiff_t>(offset),
               mini_stream.begin() + static_cast<std::ptrdiff_t>(offset + need));
  }
  return out;
}

// The pointer refers to an element of root_streams_, so it is valid no longer than this object;
// nullptr means that no name matches.
const CompoundFile::Stream* CompoundFile::FindRootStream(std::u16string_view name) const {
  for (const Stream& stream : root_streams_) {
    if (stream.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = FoldAscii(stream.name[i]) == FoldAscii(name[i]);
    if (same) return &stream;
  }
  return nullptr;
}

std::vector<std::uint8_t> CompoundFile::ReadStream(const Stream& stream) const {
  const std::string what = "stream \"" + Utf8(stream.name) + "\"";
  // Returns before the start sector is looked at, so an empty stream may carry any value there.
  if (stream.size == 0) return {};
  // The size alone decides where a stream lies: 4,095 bytes are in the mini stream, 4,096 in
  // sectors of the file.
  if (stream.size < kMiniStreamCutoff) return ReadMini(stream.start_sector, stream.size, what);
  return ReadRegular(stream.start_sector, stream.size, what);
}

// Gives the stream's bytes in the cheapest of three ways: a view of the file's bytes, the sectors
// moved together at the front of `own_bytes`, or a copy in `storage`. The caller must keep
// whichever memory the span refers to. Moving overwrites the start of the file in memory, so other
// streams have to be read before; an empty `own_bytes` rules it out.
std::span<const std::uint8_t> CompoundFile::TakeStream(const Stream& stream,
                                                       std::span<std::uint8_t> own_bytes,
                                                       std::vector<std::uint8_t>& storage) const {
  // At this size the chain has at least one sector, so front() and back() below are valid.
  if (stream.size >= kMiniStreamCutoff) {
    const std::string what = "stream \"" + Utf8(stream.name) + "\"";
    const auto chain = RegularChain(stream.start_sector, stream.size, what);
    const auto size = static_cast<std::size_t>(stream.size);
    // Every sector but the last is whole in the file; the last holds the rest.
    const auto last = static_cast<std::uint64_t>(chain.back()) + 1;
    // In an ascending chain the last sector lies furthest into the file, so checking where its
    // part ends covers the others too.
    const bool present =
        last * sector_size_ + (size - (chain.size() - 1) * sector_size_) <= bytes_.size();
    // A step down or a repeat clears both flags in the same pass, so ending the loop there cannot
    // leave `consecutive` wrongly set.
    bool consecutive = true;
    bool ascending = true;
    for (std::size_t i = 1; i < chain.size() && ascending; ++i) {
      consecutive = consecutive && chain[i] == chain[i - 1] + 1;
      ascending = chain[i] > chain[i - 1];
    }
    if (present && consecutive) {
      return bytes_.subspan((static_cast<std::size_t>(chain.front()) + 1) * sector_size_, size);
    }
    // Moving is allowed only when the writable span is the very memory that the sectors are read
    // from.
    if (present && ascending && own_bytes.data() == bytes_.data() &&
        own_bytes.size() == bytes_.size()) {
      // Sector k moves to offset k * sector size, never past where sector k
      // itself or any later one lies (each lies at least one sector further
      // in), so moving them in order overwrites nothing still to be moved.
      // Runs of sectors that follow one another move in one piece.
      std::size_t moved = 0;
      // With sectors of 4,096 bytes, a stream of 10,000 in sectors 4, 5 and 9 takes two moves:
      // 8,192 bytes from offset 20,480 to 0, then 1,808 from 40,960 to 8,192.
      for (std::size_t i = 0; i < chain.size();) {
        std::size_t j = i + 1;
        while (j < chain.size() && chain[j] == chain[j - 1] + 1) ++j;
        const std::size_t need = std::min<std::size_t>((j - i) * sector_size_, size - moved);
        // A run can overlap its own target, as when sectors 0 to 9 move down by one sector, so
        // memcpy would not do.
        std::memmove(own_bytes.data() + moved,
                     own_bytes.data() + (static_cast<std::size_t>(chain[i]) + 1) * sector_size_,
                     need);
        moved += need;
        i = j;
      }
      return own_bytes.first(size);
    }
  }
  // Reached by small streams, by chains that step backwards, by scattered ones without writable
  // bytes and by streams the file cuts short, for which ReadStream raises the error that names the
  // sector.
  storage = ReadStream(stream);
  return storage;
}

}  // namespace tuvo::xls
