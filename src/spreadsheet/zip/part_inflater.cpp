/*
 * Inflates one deflated part with igzip and hands the bytes out through Read, accepting nothing
 * that departs from the directory's figures. Open chooses the source of the stored bytes: the
 * package's own byte reader for a plain archive, a raw libzip stream otherwise. Read refills the
 * input buffer through ReadStored, inflates into the caller's buffer and calls Finish once the
 * last block ends. Size and checksum are judged there, so a caller must read until 0 before
 * relying on the bytes.
 */
#include "spreadsheet/zip/part_inflater.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <mutex>

#include "spreadsheet/zip/fast_path_failure.h"
#include "spreadsheet/zip/libzip_calls.h"

namespace tuvo::zip {
namespace {

constexpr std::uint16_t kDeflated = 8;  // the compression method of deflate

// Stored bytes are read in pieces of this size, or of the part's size when smaller.
constexpr std::size_t kInputSize = 256 * 1024;
// The buffer follows the part's stored size within these bounds: 100 stored bytes get 4,096,
// 10,000 get 10,000 and 300,000 get 262,144.
constexpr std::size_t kSmallestInput = 4096;

[[noreturn]] void GiveUp(const char* reason) { throw FastPathFailure(reason); }

}  // namespace

std::unique_ptr<PartInflater> PartInflater::Open(const ZipPackage& package,
                                                 std::string_view part_name,
                                                 const InflateLimits& limits) {
  const auto index = package.Find(part_name);
  if (!index) return nullptr;
  // Never more than the directory's size comes out here, so a part the
  // directory already puts over a limit would only be inflated up to it to
  // be read again: it goes to the reference reader at once, which refuses
  // it with its description.
  const auto within_limits = [&limits](std::uint64_t size, std::uint64_t stored_size) {
    // Dividing the size avoids the overflow that multiplying the stored size could bring. The
    // division rounds down: with a ratio of 100 and 10 stored bytes, 1,099 passes and 1,100 does
    // not.
    return size <= limits.max_bytes &&
           (size <= limits.ratio_check_after || size / limits.max_ratio <= stored_size);
  };
  if (const DirectoryEntry* entry = package.PlainEntry(*index)) {
    if (entry->method != kDeflated || entry->encrypted() ||
        !within_limits(entry->size, entry->stored_size)) {
      return nullptr;
    }
    // ReadBytes takes the package's lock itself, and std::mutex is not recursive, so this branch
    // has to run before the lock below is taken.
    const auto offset =
        StoredBytesOffset(*entry, package.plain_->offset,
                          [&package](std::uint64_t at, void* buffer, std::size_t size) {
                            return package.ReadBytes(at, buffer, size);
                          });
    if (!offset) return nullptr;
    return std::unique_ptr<PartInflater>(new PartInflater(
        package, nullptr, *offset, limits, entry->size, entry->stored_size, entry->crc));
  }
  // Without a plain directory, archive_ was opened with the package. Its libzip handle is shared
  // by the package's readers, so calls on it are serialised.
  const std::lock_guard<std::mutex> lock(package.lock_);
  zip_stat_t stat;
  Libzip().zip_stat_init(&stat);
  if (Libzip().zip_stat_index(package.archive_, *index, 0, &stat) != 0) return nullptr;
  // libzip marks in `valid` which fields it filled in; a size or checksum without its bit could
  // not be checked against later.
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                   ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if ((stat.valid & kNeeded) != kNeeded || stat.comp_method != ZIP_CM_DEFLATE ||
      stat.encryption_method != ZIP_EM_NONE || !within_limits(stat.size, stat.comp_size)) {
    return nullptr;
  }
  // ZIP_FL_COMPRESSED makes libzip hand out the stored bytes as they lie, leaving the inflating to
  // igzip.
  zip_file* file = Libzip().zip_fopen_index(package.archive_, *index, ZIP_FL_COMPRESSED);
  if (file == nullptr) return nullptr;
  return std::unique_ptr<PartInflater>(
      new PartInflater(package, file, 0, limits, stat.size, stat.comp_size, stat.crc));
}

PartInflater::PartInflater(const ZipPackage& package, zip_file* file, std::uint64_t stored_offset,
                           const InflateLimits& limits, std::uint64_t size,
                           std::uint64_t stored_size, std::uint32_t crc)
    : package_(package),
      file_(file),
      stored_offset_(stored_offset),
      limits_(limits),
      size_(size),
      stored_size_(stored_size),
      crc_(crc),
      stored_left_(stored_size),
      input_size_(static_cast<std::size_t>(
          std::clamp<std::uint64_t>(stored_size, kSmallestInput, kInputSize))),
      state_(new inflate_state),  // left uninitialised: isal_inflate_init sets what it needs
      input_(new unsigned char[input_size_]) {
  isal_inflate_init(state_.get());
  state_->crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate; the CRC-32 of the output kept in crc
}

PartInflater::~PartInflater() {
  if (file_ == nullptr) return;
  const std::lock_guard<std::mutex> lock(package_.lock_);
  Libzip().zip_fclose(file_);
}

// The plain source delivers the whole request or nothing, while libzip may deliver fewer bytes.
// The caller therefore goes by the returned count, and asks for no more than input_ holds.
std::size_t PartInflater::ReadStored(std::size_t size) {
  if (file_ == nullptr) {
    if (!package_.ReadBytes(stored_offset_, input_.get(), size)) return 0;
    stored_offset_ += size;
    return size;
  }
  const std::lock_guard<std::mutex> lock(package_.lock_);
  const zip_int64_t n = Libzip().zip_fread(file_, input_.get(), size);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Runs once, when the last block has ended. Leftover input, in the buffer or still in the archive,
// means that the stream is shorter than the directory's stored size.
void PartInflater::Finish() {
  finished_ = true;
  if (state_->avail_in != 0 || stored_left_ != 0) GiveUp("stored bytes after the deflate stream");
  if (produced_ != size_) GiveUp("an inflated size other than the directory's");
  if (state_->crc != crc_) GiveUp("a CRC-32 other than the directory's");
}

std::size_t PartInflater::Read(char* buffer, std::size_t capacity) {
  if (finished_ || capacity == 0) return 0;
  inflate_state& s = *state_;
  // igzip counts output in 32 bits, so one call is held to 1 GiB; a larger request just gets a
  // short read.
  capacity = std::min<std::size_t>(capacity, 1u << 30);
  s.next_out = reinterpret_cast<std::uint8_t*>(buffer);
  s.avail_out = static_cast<std::uint32_t>(capacity);
  bool done = false;
  while (s.avail_out > 0) {
    // Refilled only when igzip has used up its input, since the read overwrites input_ from the
    // start.
    if (s.avail_in == 0 && stored_left_ > 0) {
      const std::size_t n =
          ReadStored(static_cast<std::size_t>(std::min<std::uint64_t>(stored_left_, input_size_)));
      if (n == 0) GiveUp("the stored bytes cannot be read");
      stored_left_ -= static_cast<std::uint64_t>(n);
      s.next_in = input_.get();
      s.avail_in = static_cast<std::uint32_t>(n);
    }
    const std::uint32_t in_before = s.avail_in;
    const std::uint32_t out_before = s.avail_out;
    if (isal_inflate(&s) < 0) GiveUp("damaged deflate data");
    // Tested before the checks below: a stream that ends exactly with its input is complete, not
    // cut short.
    if (s.block_state == ISAL_BLOCK_FINISH) {
      done = true;
      break;
    }
    if (s.avail_in == 0 && stored_left_ == 0 && s.avail_out > 0) {
      GiveUp("the deflate stream ends early");
    }
    // Input left, room left and neither count moved: another turn would do the same, so the loop
    // would never end.
    if (s.avail_in == in_before && s.avail_out == out_before && s.avail_in > 0) {
      GiveUp("the inflater makes no progress");
    }
  }
  // The counts are checked before `n` is returned, so on a failure the caller never learns of the
  // bytes already in its buffer.
  const std::size_t n = capacity - s.avail_out;
  produced_ += n;
  if (produced_ > size_) GiveUp("more inflated bytes than the directory says");
  if (produced_ > limits_.max_bytes) GiveUp("the part's limit");
  if (produced_ > limits_.ratio_check_after && produced_ / limits_.max_ratio > stored_size_) {
    GiveUp("the part's ratio limit");
  }
  // When the buffer fills just before igzip reports the last block, `done` stays false and the
  // next Read gets here with 0 bytes.
  if (done) Finish();
  return n;
}

}  // namespace tuvo::zip
