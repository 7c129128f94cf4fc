// The compound file container of .xls workbooks (MS-CFB, "OLE2 structured
// storage"): a header, a sector allocation table (FAT) found through the DIFAT,
// a directory of storages and streams, and a mini stream for small streams.
//
// Only what a workbook reader needs is read: the streams directly below the
// root storage. Every sector number, chain and length is checked against the
// file before it is used; a chain that loops or leaves the file, a directory
// that points outside itself or a stream longer than the file raise
// SpreadsheetError (kCorrupt). Memory never exceeds a small multiple of the
// file's own size, whatever the header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::xls {

class CompoundFile {
 public:
  // A stream directly below the root storage.
  struct Stream {
    std::u16string name;
    std::uint32_t start_sector = 0;
    std::uint64_t size = 0;
  };

  // True when `bytes` begins with the compound file signature D0 CF 11 E0 A1 B1 1A E1.
  static bool HasSignature(std::span<const std::uint8_t> bytes);

  // Reads the header, the allocation tables and the directory of the file held
  // in `bytes`, which must outlive this object. `file` names the file in error
  // descriptions. Raises kNotAWorkbook without the signature and kCorrupt for
  // a damaged structure.
  CompoundFile(std::span<const std::uint8_t> bytes, std::string file);

  // The streams below the root storage, in the directory's name order.
  const std::vector<Stream>& RootStreams() const { return root_streams_; }

  // The root stream named `name`, compared without regard to ASCII case (as
  // Excel finds "Workbook" or "BOOK"); nullptr when there is none.
  const Stream* FindRootStream(std::u16string_view name) const;

  // The whole content of `stream`. Raises kCorrupt when its chain is broken
  // or the file ends before the stream does.
  std::vector<std::uint8_t> ReadStream(const Stream& stream) const;

  // The same content without a copy where possible: a view into the file's
  // bytes when the stream's sectors follow one another in the file (as a
  // workbook written in one go has them); when they come in ascending order
  // with other sectors between them, they are moved together to the start of
  // `own_bytes`, the writable bytes this container reads (after which the
  // container must not be used again); else `storage` is filled with a copy.
  // Raises as ReadStream.
  std::span<const std::uint8_t> TakeStream(const Stream& stream, std::span<std::uint8_t> own_bytes,
                                           std::vector<std::uint8_t>& storage) const;

 private:
  struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t child = 0;
    std::uint32_t start_sector = 0;
    std::uint64_t size = 0;
  };

  [[noreturn]] void Fail(const std::string& cause) const;
  // Bytes of regular sector `sector` present in the file (fewer than a whole
  // sector only for a file that ends inside its last sector).
  std::span<const std::uint8_t> Sector(std::uint32_t sector) const;
  // Follows a chain through `table` from `start`, accepting sector numbers
  // below `limit`, until the end-of-chain mark or `wanted` sectors.
  std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                   std::uint32_t limit, std::size_t wanted,
                                   const std::string& what) const;
  // Concatenates `size` bytes of the regular sectors of a chain from `start`.
  std::vector<std::uint8_t> ReadRegular(std::uint32_t start, std::uint64_t size,
                                        const std::string& what) const;
  // The checked chain of `size` bytes of regular sectors from `start`.
  std::vector<std::uint32_t> RegularChain(std::uint32_t start, std::uint64_t size,
                                          const std::string& what) const;
  std::vector<std::uint8_t> ReadMini(std::uint32_t start, std::uint64_t size,
                                     const std::string& what) const;

  void ReadHeaderAndFat();
  void ReadDirectory();
  void ReadMiniFat();

  std::span<const std::uint8_t> bytes_;
  std::string file_;
  std::uint16_t major_version_ = 3;
  std::uint32_t sector_size_ = 512;
  std::uint32_t sector_count_ = 0;  // regular sectors present in the file
  std::uint32_t first_directory_sector_ = 0;
  std::uint32_t first_mini_fat_sector_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> mini_fat_;
  std::uint32_t mini_stream_start_ = 0;
  std::uint64_t mini_stream_size_ = 0;
  std::vector<Stream> root_streams_;
};

}  // namespace tuvo::xls
