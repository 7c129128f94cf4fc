// The zip container of an Office Open XML package: finds parts by name and
// inflates one part at a time, in chunks, with limits that stop zip bombs.
//
// This is the reference inflater: libzip's own. The XML layer only sees a
// ByteSource, so the fast inflater (part_inflater.h) takes its place for the
// large parts. Every call into libzip holds the package's lock, so parts of
// one package can be read from more than one thread.
//
// A plain archive (zip_directory.h: what spreadsheet programs write) is
// opened without libzip: its directory is read here, the fast inflater reads
// its stored bytes itself, and a small part is inflated whole and checked
// against its size and checksum before the reader hands out a byte. libzip
// is loaded and opens the archive only for a part that fails that (whose
// reading it then describes), is stored without deflate or encrypted, or is
// too large to be held; of any other archive at once, as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/zip/byte_source.h"
#include "spreadsheet/zip/zip_directory.h"

struct zip;
struct zip_file;

namespace tuvo::platform {
class InputFile;
}

namespace tuvo::zip {

// Limits on what one part may inflate to. A part that exceeds them fails with
// kTooLarge. The ratio test only starts once a part has produced
// `ratio_check_after` bytes, so small, very repetitive parts are never refused.
struct InflateLimits {
  std::uint64_t max_bytes = 0;
  std::uint64_t ratio_check_after = 16ull << 20;
  std::uint64_t max_ratio = 250;  // inflated bytes per stored (compressed) byte
};

// Limits for each kind of part of a workbook.
struct PackageLimits {
  std::uint64_t max_sheet_bytes = 4ull << 30;  // streamed, never held
  // Held in memory, as UTF-16: 64 MiB of text items take about 140 MB.
  std::uint64_t max_shared_strings_bytes = 64ull << 20;
  std::uint64_t max_other_part_bytes = 32ull << 20;    // workbook, styles
  std::uint64_t max_relationships_bytes = 4ull << 20;  // each relationships part
  // Rows read while counting are kept for the conversion: this much in
  // memory, the rest in a temporary file (row_log.h).
  std::uint64_t kept_rows_memory_bytes = 16ull << 20;
  std::uint64_t ratio_check_after = 16ull << 20;
  std::uint64_t max_ratio = 250;

  InflateLimits For(std::uint64_t max_bytes) const {
    return InflateLimits{max_bytes, ratio_check_after, max_ratio};
  }
};

// The most entries an archive may list: two for each of the most sheets a
// workbook may have (a sheet and its relationships). libzip keeps a record of
// every entry the directory lists, so more would cost memory and time for
// parts no conversion reads.
inline constexpr std::uint64_t kMaxZipEntries = 2 * kMaxSheets;

class ZipPackage;

// The inflated bytes of one part, read front to back.
class PartReader final : public ByteSource {
 public:
  PartReader(const ZipPackage& package, std::uint64_t index, std::string part_name,
             const InflateLimits& limits);
  ~PartReader() override;
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // Reads up to `capacity` bytes into `buffer`; returns 0 at the end of the part.
  std::size_t Read(char* buffer, std::size_t capacity) override;

  const std::string& part_name() const { return part_name_; }
  const std::string& file_name() const;
  // How descriptions of this part's failures begin: the file and the part,
  // and the sheet when the part holds one.
  const std::string& where() const { return where_; }
  void set_where(std::string where) { where_ = std::move(where); }

 private:
  [[noreturn]] void FailRead();
  // Inflates the part whole into whole_, without libzip; false when it
  // cannot be read so (see ZipPackage).
  bool ReadWhole();

  const ZipPackage& package_;
  zip_file* file_ = nullptr;
  std::string whole_;  // the part's bytes, when read whole
  bool read_whole_ = false;
  std::string part_name_;
  std::string where_;
  InflateLimits limits_;
  std::uint64_t stored_size_ = 0;
  std::uint64_t produced_ = 0;
};

class ZipPackage {
 public:
  // Opens the zip archive at `path`; `file_name` names it in descriptions.
  static std::shared_ptr<ZipPackage> OpenFile(const std::string& path, std::string file_name);
  // Opens a zip archive held in memory; the bytes must outlive the package.
  static std::shared_ptr<ZipPackage> OpenMemory(const void* data, std::size_t size,
                                                std::string file_name);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  const std::string& file_name() const { return file_name_; }

  // Finds a part ("xl/workbook.xml", no leading '/'). Part names compare
  // without regard to ASCII case, and '\' in archive names counts as '/'
  // (some writers use it); an archive with two entries for one part does not
  // open, so the entry found is the one of that name whenever there is one.
  std::optional<std::uint64_t> Find(std::string_view part_name) const;

  // Opens a part for reading; fails with kCorrupt naming the part when the
  // archive does not hold it.
  std::unique_ptr<PartReader> OpenPart(std::string_view part_name,
                                       const InflateLimits& limits) const;

  // The inflated size of a part as the archive's directory gives it (not
  // checked until the part is read); 0 when unknown or without such a part.
  std::uint64_t PartSize(std::string_view part_name) const;

  // Reads a whole small part (at most `limits.max_bytes`) into memory.
  std::string ReadPart(std::string_view part_name, const InflateLimits& limits) const;

 private:
  friend class PartReader;
  friend class PartInflater;
  ZipPackage(std::string file_name, ReadAt read, std::uint64_t size);
  // Reads the directory (or has libzip read it), indexes the names and
  // checks the entry count and the local headers.
  void Open();
  // Opens the archive with libzip, or fails as libzip says.
  ::zip* OpenArchive() const;
  // Indexes the entries' names, failing on two entries for one part.
  void IndexNames();
  // libzip's archive, opened on the first call for a plain one. Call with lock_ held.
  ::zip* Archive() const;
  // The plain directory's record of entry `index`, or nullptr when libzip
  // read the directory.
  const DirectoryEntry* PlainEntry(std::uint64_t index) const;
  // Reads `size` bytes at `offset` of the archive's file: false when it
  // holds fewer. Takes lock_.
  bool ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) const;

  std::string file_name_;
  std::string path_;                           // the archive's file (empty when in memory)
  const void* memory_ = nullptr;               // the archive's bytes, when in memory
  std::unique_ptr<platform::InputFile> file_;  // the archive's file, open while the package is
  std::string held_;                           // or, for a small one, its bytes
  ReadAt read_;
  std::uint64_t size_ = 0;
  std::optional<PlainDirectory> plain_;
  mutable ::zip* archive_ = nullptr;
  mutable std::mutex lock_;  // held around every call into libzip and every read of the bytes
  std::unordered_map<std::string, std::uint64_t> index_;  // normalised name -> entry
};

// The name under which a part is looked up: '\' as '/', no leading '/', ASCII lower case.
std::string NormalisePartName(std::string_view name);

}  // namespace tuvo::zip
