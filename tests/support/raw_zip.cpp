/*
 * Builds a zip archive in memory. Add deflates one entry and works out its checksum and size
 * without ever laying out the full content; Finish then writes each entry's local header and data,
 * followed by the central directory and the end record. Entries keep the order in which they were
 * added, and two may share a name, since nothing compares them.
 */
#include "support/raw_zip.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace tuvo::testing {
namespace {

// Deflates `data` into `out` with `flush` (raw deflate, no header).
void Deflate(z_stream& z, std::string_view data, int flush, std::string& out) {
  // zlib's input pointer is not const by default, but deflate only reads through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char buffer[65536];
  // A full buffer may mean that more output is pending, so the loop goes on until a call leaves
  // room to spare. If the output filled the buffer exactly, the extra call may report Z_BUF_ERROR,
  // which is no failure here.
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (z.avail_out == 0 || z.avail_in > 0);
}

// Zip numbers are stored low byte first: 0x4b50 becomes the bytes 50 4B.
void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The parameter has 64 bits so that a size or offset too large for its field is refused here
// instead of being cut short.
void Put32(std::string& out, std::uint64_t value) {
  if (value > 0xFFFFFFFFu) throw std::runtime_error("a zip entry of 4 GiB or more");
  Put16(out, static_cast<std::uint32_t>(value & 0xFFFF));
  Put16(out, static_cast<std::uint32_t>(value >> 16));
}

}  // namespace

void RawZip::Add(const std::string& name, std::string_view prefix, std::string_view block,
                 std::size_t repeat, std::string_view suffix) {
  // A small block is first repeated into one of 64 KiB or more, so that
  // each deflated copy stands for many.
  std::string grouped;
  // Both strings live outside the branch because `block` and `suffix` become views of them and are
  // read until the end of the method.
  std::string tail;
  if (repeat > 1 && block.size() < 65536) {
    // A block of 100 bytes repeated 10000 times gives groups of 656 copies (65600 bytes). 15
    // groups make 9840 copies, and the other 160 go in front of the suffix. The remainder must be
    // taken before `repeat` is divided.
    const std::size_t group =
        std::min<std::size_t>(repeat, (65536 + block.size() - 1) / block.size());
    for (std::size_t i = 0; i < group; ++i) grouped += block;
    for (std::size_t i = 0; i < repeat % group; ++i) tail += block;
    tail += suffix;
    block = grouped;
    repeat /= group;
    suffix = tail;
  }
  Entry entry;
  entry.name = name;
  entry.local_name = name;
  z_stream z{};
  // Negative window bits ask for raw deflate, the form a zip entry holds; level 1 favours speed.
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  Deflate(z, prefix, Z_FULL_FLUSH, entry.deflated);
  if (repeat > 0) {
    std::string once;
    // The full flush also ends the block's output on a byte boundary, which is what lets its
    // copies be joined as plain bytes.
    Deflate(z, block, Z_FULL_FLUSH, once);
    entry.deflated.reserve(entry.deflated.size() + once.size() * repeat);
    for (std::size_t i = 0; i < repeat; ++i) entry.deflated += once;
  }
  // This call runs even for an empty suffix, because Z_FINISH writes the block that marks the end
  // of the stream.
  Deflate(z, suffix, Z_FINISH, entry.deflated);
  deflateEnd(&z);

  // zlib takes a null buffer as a request for the initial value: empty
  // pieces are left out.
  const auto crc_of = [](uLong crc, std::string_view data) {
    if (data.empty()) return crc;
    return crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  };
  uLong crc = crc_of(crc32(0, Z_NULL, 0), prefix);
  const uLong block_crc = crc_of(crc32(0, Z_NULL, 0), block);
  for (std::size_t i = 0; i < repeat; ++i) {
    // crc32_combine derives the checksum of the joined data from two checksums and the second
    // length, so the block is read once however often it repeats.
    crc = crc32_combine(crc, block_crc, static_cast<z_off_t>(block.size()));
  }
  crc = crc_of(crc, suffix);
  entry.crc = static_cast<std::uint32_t>(crc);
  entry.size = prefix.size() + block.size() * repeat + suffix.size();
  entries_.push_back(std::move(entry));
}

// Needs an earlier Add, since it changes the entry added last.
void RawZip::SetLocalName(const std::string& local_name) {
  entries_.back().local_name = local_name;
}

std::string RawZip::Finish() const {
  std::string out;
  std::string directory;
  for (const Entry& e : entries_) {
    // Taken before the local header is written: the central directory must point at the header's
    // first byte.
    const std::uint64_t offset = out.size();
    Put32(out, 0x04034b50);
    Put16(out, 20);    // version needed
    Put16(out, 0);     // flags
    Put16(out, 8);     // deflate
    Put16(out, 0);     // time
    Put16(out, 0x21);  // date: 1980-01-01
    Put32(out, e.crc);
    Put32(out, e.deflated.size());
    Put32(out, e.size);
    Put16(out, static_cast<std::uint32_t>(e.local_name.size()));
    Put16(out, 0);
    out += e.local_name;
    out += e.deflated;

    Put32(directory, 0x02014b50);
    Put16(directory, 20);  // made by
    Put16(directory, 20);  // needed
    Put16(directory, 0);
    Put16(directory, 8);
    Put16(directory, 0);
    Put16(directory, 0x21);
    Put32(directory, e.crc);
    Put32(directory, e.deflated.size());
    Put32(directory, e.size);
    Put16(directory, static_cast<std::uint32_t>(e.name.size()));
    Put16(directory, 0);  // extra
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, 0);  // external attributes
    Put32(directory, offset);
    directory += e.name;
  }
  const std::uint64_t directory_offset = out.size();
  out += directory;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  // The count is written twice, for this disk and for the whole archive, which are the same in an
  // archive of one part.
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put32(out, directory.size());
  Put32(out, directory_offset);
  Put16(out, 0);
  return out;
}

}  // namespace tuvo::testing
