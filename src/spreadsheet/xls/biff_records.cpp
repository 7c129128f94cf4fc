/*
 * Walks the length-prefixed records of a BIFF stream and lets a record and its CONTINUE records be
 * read as one run of bytes. RecordReader hands out spans into the stream, so the stream must
 * outlive the records and the ContinuedData built on them. The reads of ContinuedData share one
 * segment index and position that only move forward, so fields must be read in file order. Running
 * out of bytes raises kCorrupt.
 */
#include "spreadsheet/xls/biff_records.h"

#include <algorithm>
#include <cstdio>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/xls/little_endian.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {

// The offset is clamped to the stream's size, so the unsigned `stream_.size() - offset_` used
// below cannot wrap; a start past the end simply reads as the end.
RecordReader::RecordReader(std::span<const std::uint8_t> stream, std::size_t offset,
                           std::string where)
    : stream_(stream), offset_(std::min(offset, stream.size())), where_(std::move(where)) {}

bool RecordReader::Next(Record& out) {
  if (stream_.size() - offset_ < 4) return false;
  const std::uint8_t* header = stream_.data() + offset_;
  const std::uint16_t type = ReadU16(header);
  const std::uint16_t length = ReadU16(header + 2);
  const std::size_t left = stream_.size() - offset_ - 4;
  if (length > left) {
    char type_hex[8];
    std::snprintf(type_hex, sizeof type_hex, "%04X", type);
    reading::Fail(SpreadsheetFailure::kCorrupt, where_ + ": record 0x" + type_hex + " at offset " +
                                                    std::to_string(offset_) + " claims " +
                                                    std::to_string(length) + " bytes, but only " +
                                                    std::to_string(left) + " remain in the stream");
  }
  out.type = type;
  out.offset = offset_;
  out.data = stream_.subspan(offset_ + 4, length);
  // Moves on only after the length was checked, which keeps offset_ within the stream. A record at
  // offset 20 with length 8 has its data at 24 to 31 and the next header at 32.
  offset_ += 4 + static_cast<std::size_t>(length);
  return true;
}

std::uint16_t RecordReader::PeekType() const {
  if (stream_.size() - offset_ < 4) return 0;
  return ReadU16(stream_.data() + offset_);
}

ContinuedData::ContinuedData(std::vector<std::span<const std::uint8_t>> segments, std::string what)
    : segments_(std::move(segments)), what_(std::move(what)) {}

// Peeks before reading, so the first record that is not a CONTINUE stays unread for the caller's
// next call of Next.
ContinuedData ContinuedData::Collect(const Record& first, RecordReader& reader, std::string what) {
  std::vector<std::span<const std::uint8_t>> segments{first.data};
  Record next;
  while (reader.PeekType() == record::kContinue && reader.Next(next)) segments.push_back(next.data);
  return ContinuedData(std::move(segments), std::move(what));
}

void ContinuedData::Fail() const {
  reading::Fail(SpreadsheetFailure::kCorrupt,
                what_ + " ends early: its records hold fewer bytes than it describes");
}

bool ContinuedData::Settle() {
  // A loop, because a CONTINUE record may be empty and several may have to be passed.
  while (segment_ < segments_.size() && pos_ >= segments_[segment_].size()) {
    ++segment_;
    pos_ = 0;
  }
  return segment_ < segments_.size();
}

bool ContinuedData::AtEnd() { return !Settle(); }

std::uint8_t ContinuedData::U8() {
  if (!Settle()) Fail();
  return segments_[segment_][pos_++];
}

std::uint16_t ContinuedData::U16() {
  // The low byte is taken in a statement of its own: within one expression the order of the two U8
  // calls would not be fixed.
  const std::uint16_t low = U8();
  return static_cast<std::uint16_t>(low | (U8() << 8));
}

std::uint32_t ContinuedData::U32() {
  const std::uint32_t low = U16();
  return low | (static_cast<std::uint32_t>(U16()) << 16);
}

void ContinuedData::Skip(std::uint64_t count) {
  while (count > 0) {
    if (!Settle()) Fail();
    const std::size_t step =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, segments_[segment_].size() - pos_));
    pos_ += step;
    count -= step;
  }
}

void ContinuedData::Chars(std::uint32_t count, bool high_byte, std::u16string& out) {
  while (count > 0) {
    // Settle is not used here: it would step over the boundary without taking the flags byte.
    if (segment_ >= segments_.size()) Fail();
    if (pos_ >= segments_[segment_].size()) {
      // The characters go on in the next CONTINUE record, which starts with
      // a flags byte of its own.
      ++segment_;
      pos_ = 0;
      if (segment_ >= segments_.size() || segments_[segment_].empty()) Fail();
      high_byte = (segments_[segment_][pos_++] & 0x01) != 0;
      continue;
    }
    const auto seg = segments_[segment_].subspan(pos_);
    if (high_byte) {
      // With 10 characters wanted and 13 bytes left, 6 are taken, the odd byte is passed over and
      // 4 come from the next record.
      const std::size_t take = std::min<std::size_t>(count, seg.size() / 2);
      AppendUtf16Le(seg.first(take * 2), out);
      count -= static_cast<std::uint32_t>(take);
      // An odd byte left at the boundary cannot hold a character.
      pos_ = take == seg.size() / 2 && count > 0 ? segments_[segment_].size() : pos_ + take * 2;
    } else {
      const std::size_t take = std::min<std::size_t>(count, seg.size());
      AppendCompressed(seg.first(take), out);
      count -= static_cast<std::uint32_t>(take);
      pos_ += take;
    }
  }
}

void ReadUnicodeStringBody(ContinuedData& data, std::uint32_t char_count, std::u16string& out) {
  const std::uint8_t flags = data.U8();
  const bool high_byte = (flags & 0x01) != 0;
  const bool phonetic = (flags & 0x04) != 0;
  const bool rich = (flags & 0x08) != 0;
  // Both sizes precede the characters though their data follows them.
  const std::uint32_t runs = rich ? data.U16() : 0;
  const std::uint32_t phonetic_size = phonetic ? data.U32() : 0;
  data.Chars(char_count, high_byte, out);
  data.Skip(static_cast<std::uint64_t>(runs) * 4);
  data.Skip(phonetic_size);
}

}  // namespace tuvo::xls
