/*
 * Stores rows as length-prefixed records, in memory up to a limit and after that in a temporary
 * file, and reads them back in order. Append encodes a row, and Finish must run before reading so
 * that records still waiting reach the file. A Reader keeps its own offsets, going through the
 * memory first and the file next; a failure stored with the rows is raised once they have all been
 * read.
 */
#include "spreadsheet/xlsx/row_log.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tuvo::xlsx {
namespace {

// Records for the file gather until they reach 1 MiB, so that small rows do not each cost a write.
constexpr std::size_t kFileBlock = 1u << 20;
// What a reader reads of the file at a time: several read at once, each
// holding its block.
constexpr std::size_t kReadBlock = 256u << 10;

// Writes `value` in seven-bit groups, low first, the last without its top
// bit; returns the end.
inline char* PutNumber(char* p, std::uint64_t value) {
  // For 300 the low seven bits are 44, written as 0xAC with the top bit set; the 2 left over
  // follows as 0x02. A 64-bit value takes at most ten bytes.
  while (value >= 0x80) {
    *p++ = static_cast<char>(0x80 | (value & 0x7F));
    value >>= 7;
  }
  *p++ = static_cast<char>(value);
  return p;
}

[[noreturn]] void FailLog(const char* what, const std::string& cause) {
  throw std::runtime_error(std::string("the rows kept for the conversion: ") + what + ": " + cause);
}

// Reads what PutNumber wrote.
class Decoder {
 public:
  Decoder(const char* p, std::size_t size) : p_(p), end_(p + size) {}
  std::uint64_t Number() {
    std::uint64_t value = 0;
    // Ten groups, at shifts 0 to 63, cover 64 bits; if the tenth still says more follow, the
    // record is damaged.
    for (int shift = 0; shift < 64; shift += 7) {
      if (p_ == end_) throw std::runtime_error("the rows kept for the conversion are damaged");
      const auto byte = static_cast<unsigned char>(*p_++);
      value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return value;
    }
    throw std::runtime_error("the rows kept for the conversion are damaged");
  }
  const char* Bytes(std::size_t size) {
    // Compared with the bytes left instead of moving p_ first, since a damaged size could carry
    // the pointer beyond the buffer.
    if (static_cast<std::size_t>(end_ - p_) < size) {
      throw std::runtime_error("the rows kept for the conversion are damaged");
    }
    const char* bytes = p_;
    p_ += size;
    return bytes;
  }

 private:
  const char* p_;
  const char* end_;
};

// Reads the fields in exactly the order Append writes them, so the two must change together. The
// cells' begin and length need no adjusting, because raw and text are restored whole.
void Decode(const char* data, std::size_t size, SheetRow& row) {
  Decoder in(data, size);
  row.Reset(static_cast<std::int32_t>(in.Number()));
  const std::uint64_t cells = in.Number();
  for (std::uint64_t i = 0; i < cells; ++i) {
    const auto column = static_cast<std::int32_t>(in.Number());
    CellRecord cell;
    cell.kind = static_cast<CellKind>(*in.Bytes(1));
    cell.xf = static_cast<std::uint32_t>(in.Number());
    cell.begin = static_cast<std::uint32_t>(in.Number());
    cell.length = static_cast<std::uint32_t>(in.Number());
    row.Set(column, cell);
  }
  const auto raw_size = static_cast<std::size_t>(in.Number());
  row.raw().assign(in.Bytes(raw_size), raw_size);
  const auto text_size = static_cast<std::size_t>(in.Number());
  const char* text = in.Bytes(text_size * sizeof(char16_t));
  row.text().resize(text_size);
  // Copied bytewise, because the text may start at an odd address within the record.
  std::memcpy(row.text().data(), text, text_size * sizeof(char16_t));
}

std::uint32_t ReadLength(const char* p) {
  std::uint32_t length;
  std::memcpy(&length, p, sizeof length);
  return length;
}

}  // namespace

RowLog::~RowLog() = default;

void RowLog::Append(const SheetRow& row) {
  // The length (set last), the row number and its cells, then the stored
  // bytes and text the cells refer to.
  constexpr std::size_t kMaxNumber = 10;
  const std::size_t text_bytes = row.text().size() * sizeof(char16_t);
  std::string& out = encoded_;
  // Sized for the worst case, so the writes through p need no checks: the length, four numbers for
  // the row, then four numbers and a kind byte for each cell. The surplus is cut off once the end
  // is known, and encoded_ is reused for the next row.
  out.resize(4 + 4 * kMaxNumber + row.filled().size() * (4 * kMaxNumber + 1) + row.raw().size() +
             text_bytes);
  char* p = out.data() + 4;
  p = PutNumber(p, static_cast<std::uint32_t>(row.number()));
  p = PutNumber(p, row.filled().size());
  for (const std::int32_t column : row.filled()) {
    const CellRecord& cell = *row.Find(column);
    p = PutNumber(p, static_cast<std::uint32_t>(column));
    if (cell.kind == CellKind::kNoCachedValue) holds_uncomputed_formulas_ = true;
    *p++ = static_cast<char>(cell.kind);
    p = PutNumber(p, cell.xf);
    p = PutNumber(p, cell.begin);
    p = PutNumber(p, cell.length);
  }
  p = PutNumber(p, row.raw().size());
  std::memcpy(p, row.raw().data(), row.raw().size());
  p += row.raw().size();
  p = PutNumber(p, row.text().size());
  std::memcpy(p, row.text().data(), text_bytes);
  p += text_bytes;
  out.resize(static_cast<std::size_t>(p - out.data()));
  // Leaves out its own four bytes, so a reader steps over a record by 4 + length.
  const auto length = static_cast<std::uint32_t>(out.size() - 4);
  std::memcpy(out.data(), &length, sizeof length);
  // In memory until the first row that does not fit; every row after it goes
  // to the file too, so that rows come back in order.
  if (!file_.is_open() && pending_.empty() && memory_.size() + out.size() <= memory_bytes_) {
    // Reserved whole at once: pages are only taken as they are written, and
    // nothing is copied as the rows grow.
    if (memory_.capacity() < memory_bytes_) memory_.reserve(memory_bytes_);
    memory_.append(out);
    return;
  }
  // From here on pending_ holds something or the file is open, so a later, smaller row cannot slip
  // into memory ahead of this one.
  pending_.append(out);
  if (pending_.size() >= kFileBlock) Spill();
}

void RowLog::Spill() {
  if (!file_.is_open() && !file_.Create())
    FailLog("cannot create a temporary file", file_.error().text);
  if (!file_.Append(pending_.data(), pending_.size())) {
    FailLog("cannot write the temporary file", file_.error().text);
  }
  // Readers go no further than file_size_, so it is raised only after the append has succeeded.
  file_size_ = file_.size();
  pending_.clear();
}

void RowLog::Finish() {
  // Readers look in memory_ and the file but not in pending_, so rows left there would be lost to
  // them.
  if (!pending_.empty()) Spill();
  pending_.shrink_to_fit();
  encoded_.clear();
  encoded_.shrink_to_fit();
  reader_.Rewind();
}

// The failure is set after the last rows are written out; NextBytes raises it at the end of the
// rows, again on every further call there.
void RowLog::FinishWithFailure(std::exception_ptr failure) {
  Finish();
  failure_ = std::move(failure);
}

void RowLog::Reader::Rewind() {
  memory_offset_ = 0;
  file_offset_ = 0;
  // The buffer has to go along with the offsets: it holds bytes from just before the old
  // file_offset_, not from the start of the file.
  read_buffer_.clear();
  read_offset_ = 0;
}

// Makes `needed` bytes available from read_offset_ on, or returns false when the file ends first.
// file_offset_ is where the next read starts, just after the buffered bytes. Dropping the used
// bytes moves the rest, so earlier pointers into the buffer no longer hold.
bool RowLog::Reader::FillReadBuffer(std::size_t needed) {
  if (read_buffer_.size() - read_offset_ >= needed) return true;
  read_buffer_.erase(0, read_offset_);
  read_offset_ = 0;
  const std::uint64_t file_size = log_->file_size_;
  while (read_buffer_.size() < needed && file_offset_ < file_size) {
    // At least a block, but no further than the file's end: a file of 300 KiB is read as 256 KiB
    // and then 44 KiB.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max(needed - read_buffer_.size(), kReadBlock), file_size - file_offset_));
    const std::size_t old_size = read_buffer_.size();
    read_buffer_.resize(old_size + want);
    platform::SystemError error;
    const std::int64_t n =
        log_->file_.ReadAt(file_offset_, read_buffer_.data() + old_size, want, error);
    if (n <= 0) FailLog("cannot read the temporary file", n < 0 ? error.text : "it ends early");
    // A read may bring less than asked for; the buffer is cut to what came and the loop goes on.
    read_buffer_.resize(old_size + static_cast<std::size_t>(n));
    file_offset_ += static_cast<std::uint64_t>(n);
  }
  return read_buffer_.size() >= needed;
}

// Points at the length field of the next record without moving past it, or returns null at the
// end. A pointer into the file's buffer holds only until the next call that fills it.
const char* RowLog::Reader::NextBytes() {
  const RowLog& log = *log_;
  if (memory_offset_ < log.memory_.size()) return log.memory_.data() + memory_offset_;
  if (!log.file_.is_open() || !FillReadBuffer(4)) {
    if (log.failure_) std::rethrow_exception(log.failure_);
    return nullptr;
  }
  const std::uint32_t length = ReadLength(read_buffer_.data() + read_offset_);
  // This may move the buffered bytes, so the address returned below is worked out afresh.
  if (!FillReadBuffer(4 + static_cast<std::size_t>(length))) {
    throw std::runtime_error("the rows kept for the conversion end early");
  }
  return read_buffer_.data() + read_offset_;
}

void RowLog::Reader::Pass() {
  const char* bytes = NextBytes();
  if (bytes == nullptr) return;
  // Only the length is read. The offset to move is picked by the same test NextBytes used to find
  // the record.
  const std::size_t size = 4 + static_cast<std::size_t>(ReadLength(bytes));
  (memory_offset_ < log_->memory_.size() ? memory_offset_ : read_offset_) += size;
}

// Decodes just the row number and moves nothing, so Next or Pass afterwards meets the same row.
bool RowLog::Reader::Peek(std::int32_t& number) {
  const char* bytes = NextBytes();
  if (bytes == nullptr) return false;
  Decoder in(bytes + 4, ReadLength(bytes));
  number = static_cast<std::int32_t>(in.Number());
  return true;
}

bool RowLog::Reader::Next(SheetRow& row) {
  const char* bytes = NextBytes();
  if (bytes == nullptr) return false;
  const std::uint32_t length = ReadLength(bytes);
  // Decoded before the offset moves, so a damaged record is not passed when this throws.
  Decode(bytes + 4, length, row);
  (memory_offset_ < log_->memory_.size() ? memory_offset_ : read_offset_) += 4 + length;
  return true;
}

}  // namespace tuvo::xlsx
