// The fast inflater, for the large parts: the stored bytes of a deflated part
// are read untouched (by the package itself from a plain archive, else
// through libzip) and inflated by ISA-L's igzip, about
// three times as fast as zlib, then checked against the part's CRC-32 and
// size. It accepts only a part that inflates cleanly to exactly what the
// archive's directory says; on anything else (damaged or truncated data, a
// wrong checksum or size, a limit exceeded) it raises FastPathFailure, and the
// reader takes the reference path (libzip's own inflater), which describes
// the failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "spreadsheet/zip/byte_source.h"
#include "spreadsheet/zip/zip_package.h"

struct zip_file;
struct inflate_state;

namespace tuvo::zip {

class PartInflater final : public ByteSource {
 public:
  // The inflater of a part stored with deflate and without encryption, or
  // nullptr for any other part (missing, stored, encrypted, of unknown size,
  // or of a size over `limits` by the directory's own word).
  static std::unique_ptr<PartInflater> Open(const ZipPackage& package, std::string_view part_name,
                                            const InflateLimits& limits);
  ~PartInflater() override;
  PartInflater(const PartInflater&) = delete;
  PartInflater& operator=(const PartInflater&) = delete;

  std::size_t Read(char* buffer, std::size_t capacity) override;

  // The inflated size the archive's directory gives.
  std::uint64_t size() const { return size_; }

 private:
  // `file` is libzip's, or nullptr to read the package's bytes from `stored_offset` on.
  PartInflater(const ZipPackage& package, zip_file* file, std::uint64_t stored_offset,
               const InflateLimits& limits, std::uint64_t size, std::uint64_t stored_size,
               std::uint32_t crc);
  // Reads up to `size` stored bytes into input_: the count read, 0 on failure.
  std::size_t ReadStored(std::size_t size);
  void Finish();

  const ZipPackage& package_;
  zip_file* file_;
  std::uint64_t stored_offset_;  // of the next stored byte, when file_ is nullptr
  InflateLimits limits_;
  std::uint64_t size_;
  std::uint64_t stored_size_;
  std::uint32_t crc_;
  std::uint64_t stored_left_;  // stored bytes not yet read from the archive
  std::size_t input_size_;
  std::uint64_t produced_ = 0;
  bool finished_ = false;
  std::unique_ptr<inflate_state> state_;
  std::unique_ptr<unsigned char[]> input_;
};

}  // namespace tuvo::zip
