// BIFF records of a workbook stream (MS-XLS 2.1.4): a 2-byte type, a 2-byte
// length and that many bytes of data. Data longer than one record continues in
// the CONTINUE records that directly follow it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tuvo::xls {

// Record types read by this reader.
namespace record {
inline constexpr std::uint16_t kFormula = 0x0006;
inline constexpr std::uint16_t kEof = 0x000A;
inline constexpr std::uint16_t kDateMode = 0x0022;  // "1904"
inline constexpr std::uint16_t kFilePass = 0x002F;
inline constexpr std::uint16_t kContinue = 0x003C;
inline constexpr std::uint16_t kWindow1 = 0x003D;
inline constexpr std::uint16_t kCodePage = 0x0042;
inline constexpr std::uint16_t kWsBool = 0x0081;
inline constexpr std::uint16_t kBoundSheet = 0x0085;
inline constexpr std::uint16_t kMulRk = 0x00BD;
inline constexpr std::uint16_t kMulBlank = 0x00BE;
inline constexpr std::uint16_t kRString = 0x00D6;
inline constexpr std::uint16_t kXf = 0x00E0;
inline constexpr std::uint16_t kSst = 0x00FC;
inline constexpr std::uint16_t kLabelSst = 0x00FD;
inline constexpr std::uint16_t kBlank = 0x0201;
inline constexpr std::uint16_t kNumber = 0x0203;
inline constexpr std::uint16_t kLabel = 0x0204;
inline constexpr std::uint16_t kBoolErr = 0x0205;
inline constexpr std::uint16_t kString = 0x0207;
inline constexpr std::uint16_t kRow = 0x0208;
inline constexpr std::uint16_t kArray = 0x0221;
inline constexpr std::uint16_t kTable = 0x0236;
inline constexpr std::uint16_t kRk = 0x027E;
inline constexpr std::uint16_t kFormat = 0x041E;
inline constexpr std::uint16_t kSharedFormula = 0x04BC;
inline constexpr std::uint16_t kBof = 0x0809;
// Beginning-of-file records of Excel 2.x to 4.0 (BIFF2 to BIFF4).
inline constexpr std::uint16_t kBof2 = 0x0009;
inline constexpr std::uint16_t kBof3 = 0x0209;
inline constexpr std::uint16_t kBof4 = 0x0409;
}  // namespace record

struct Record {
  std::uint16_t type = 0;
  std::size_t offset = 0;  // of the record's header in the stream
  std::span<const std::uint8_t> data;
};

// Walks the records of a stream from a given offset.
class RecordReader {
 public:
  // `where` names the stream in descriptions ("/path/book.xls: the Workbook stream").
  RecordReader(std::span<const std::uint8_t> stream, std::size_t offset, std::string where);

  // The next record; false at the end of the stream (fewer than four bytes
  // left). Raises kCorrupt for a record whose length runs past the stream.
  bool Next(Record& out);
  // The type of the next record without consuming it; 0 at the end.
  std::uint16_t PeekType() const;
  std::size_t offset() const { return offset_; }
  const std::string& where() const { return where_; }

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t offset_;
  std::string where_;
};

// The data of one record and its CONTINUE records, read front to back.
// Integers and skipped blocks run across record boundaries unchanged; the
// characters of a BIFF8 string restart at each boundary with a new flags byte
// that says whether the rest is compressed (MS-XLS 2.5.293). Reading past the
// end raises kCorrupt naming `what`.
class ContinuedData {
 public:
  ContinuedData(std::vector<std::span<const std::uint8_t>> segments, std::string what);
  // Collects `first` and the CONTINUE records directly after it.
  static ContinuedData Collect(const Record& first, RecordReader& reader, std::string what);

  bool AtEnd();
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  void Skip(std::uint64_t count);
  // `count` characters, the first of them in UTF-16 when `high_byte`,
  // otherwise compressed.
  void Chars(std::uint32_t count, bool high_byte, std::u16string& out);
  const std::string& what() const { return what_; }

 private:
  [[noreturn]] void Fail() const;
  // Moves to the next segment when the current one is used up; false at the end.
  bool Settle();

  std::vector<std::span<const std::uint8_t>> segments_;
  std::size_t segment_ = 0;
  std::size_t pos_ = 0;
  std::string what_;
};

// A BIFF8 string after its character count (XLUnicodeString and the
// extended form of the shared string table, MS-XLS 2.5.293/2.5.294): the
// flags byte, the run and phonetic sizes, the characters; rich-text runs and
// phonetic data are skipped.
void ReadUnicodeStringBody(ContinuedData& data, std::uint32_t char_count, std::u16string& out);

}  // namespace tuvo::xls
