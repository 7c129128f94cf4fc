// Damaged .xls files, each made from a real fixture by changing the bytes
// that matter: every one must end in a SpreadsheetError that says what is
// wrong, never in a crash, a hang or an allocation that follows a claimed size.
#include "spreadsheet/xls/compound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/little_endian.h"
#include "spreadsheet/xls/xls_workbook.h"
#include "xls_test_support.h"

namespace tuvo::testing {
namespace {

using namespace tuvo::xls;

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t Find(const Bytes& bytes, const Bytes& pattern) {
  const auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  EXPECT_NE(it, bytes.end()) << "pattern not found in the fixture";
  EXPECT_EQ(std::search(it + 1, bytes.end(), pattern.begin(), pattern.end()), bytes.end())
      << "pattern not unique";
  return static_cast<std::size_t>(it - bytes.begin());
}

// Where the directory entry of a root stream lies in the file.
std::size_t DirectoryEntry(const Bytes& bytes, std::u16string_view name) {
  Bytes pattern;
  for (const char16_t c : name) {
    pattern.push_back(static_cast<std::uint8_t>(c));
    pattern.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  pattern.push_back(0);
  pattern.push_back(0);
  const std::size_t at = Find(bytes, pattern);
  EXPECT_EQ((at - 512) % 128, 0u);
  return at;
}

// Where the FAT entry of `sector` lies (512-byte sectors, FAT in the header's list).
std::size_t FatEntry(const Bytes& bytes, std::uint32_t sector) {
  const std::uint32_t fat_sector = ReadU32(bytes.data() + 76 + 4 * (sector / 128));
  return (static_cast<std::size_t>(fat_sector) + 1) * 512 + 4 * (sector % 128);
}

// The records of the Workbook stream, as the reader sees them.
struct StreamView {
  Bytes stream;
  WorkbookGlobals globals;
};

StreamView ViewOf(const Bytes& file, const std::string& path) {
  const CompoundFile container(file, path);
  StreamView view;
  view.stream = container.ReadStream(*container.FindRootStream(u"Workbook"));
  view.globals = ReadGlobals(view.stream, path);
  return view;
}

// Opens `bytes` as a workbook and reads its whole used range.
void OpenAndReadAll(const Bytes& bytes, const std::string& name) {
  auto book = OpenXlsWorkbookFromBytes(bytes, name);
  auto sheet = book->ActiveSheet();
  const std::int32_t rows = sheet->UsedRangeRowCount();
  std::u16string text;
  for (std::int32_t row = 1; row <= rows; ++row) {
    for (std::int32_t column = 1; column <= 4; ++column) sheet->ReadCellText(row, column, text);
  }
}

class DamagedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = FixturePath("strings.xls");
    original_ = ReadBytes(path_);
    ASSERT_GT(original_.size(), 100000u);
    bytes_ = original_;
    workbook_entry_ = DirectoryEntry(bytes_, u"Workbook");
    workbook_start_ = ReadU32(bytes_.data() + workbook_entry_ + 116);
  }

  std::string Expect(SpreadsheetFailure code, const std::vector<std::string>& parts) {
    std::vector<std::string> all = parts;
    all.push_back("damaged.xls");
    return ExpectFailure([&] { OpenAndReadAll(bytes_, "damaged.xls"); }, code, all);
  }

  std::string path_;
  Bytes original_;
  Bytes bytes_;
  std::size_t workbook_entry_ = 0;
  std::uint32_t workbook_start_ = 0;
};

TEST_F(DamagedFile, UntouchedFixtureReads) { OpenAndReadAll(bytes_, "damaged.xls"); }

// Every cell of the used range as text, or a failure mark.
std::vector<std::string> ReadAll(const Bytes& bytes) {
  auto book = OpenXlsWorkbookFromBytes(bytes, "damaged.xls");
  auto sheet = book->ActiveSheet();
  std::vector<std::string> texts;
  for (std::int32_t row = 1; row <= sheet->UsedRangeRowCount(); ++row) {
    for (std::int32_t column = 1; column <= 2; ++column)
      texts.push_back(CellText(*sheet, row, column));
  }
  return texts;
}

TEST_F(DamagedFile, EveryTruncationFailsOrLosesNothing) {
  // A cut that takes only unused space off the end may still read, but
  // never with different cells; every other cut fails cleanly.
  const auto whole = ReadAll(original_);
  int failures = 0;
  int cuts = 0;
  for (std::size_t size = 0; size < original_.size(); size += 509, ++cuts) {
    bytes_.assign(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(size));
    try {
      EXPECT_EQ(ReadAll(bytes_), whole) << "a file cut to " << size << " bytes";
    } catch (const SpreadsheetError& e) {
      ++failures;
      EXPECT_NE(e.description().find("damaged.xls"), std::string::npos);
      const auto code = e.code();
      EXPECT_TRUE(code == SpreadsheetFailure::kCorrupt || code == SpreadsheetFailure::kNotAWorkbook)
          << size << ": " << e.description();
    }
  }
  EXPECT_GE(failures, cuts - 2);
  bytes_.resize(300);
  Expect(SpreadsheetFailure::kCorrupt, {"ends after 300 bytes, inside the 512-byte header"});
}

TEST_F(DamagedFile, SectorOrderDoesNotChangeWhatIsRead) {
  // The fixture's stream runs in ascending sectors with others between them
  // (gathered in place); with its first two sectors swapped (and the chain
  // with them), it is read from a copy. Both give the same cells.
  const auto expected = ReadAll(original_);
  ASSERT_GT(expected.size(), 100u);
  const std::uint32_t first = workbook_start_;
  const std::uint32_t second = ReadU32(bytes_.data() + FatEntry(bytes_, first));
  const std::uint32_t third = ReadU32(bytes_.data() + FatEntry(bytes_, second));
  ASSERT_NE(second + 1, 0u);
  std::swap_ranges(bytes_.begin() + (first + 1) * 512, bytes_.begin() + (first + 2) * 512,
                   bytes_.begin() + (second + 1) * 512);
  Put32(bytes_, workbook_entry_ + 116, second);
  Put32(bytes_, FatEntry(bytes_, second), first);
  Put32(bytes_, FatEntry(bytes_, first), third);
  EXPECT_EQ(ReadAll(bytes_), expected);
}

TEST_F(DamagedFile, CyclicSectorChains) {
  // The stream's first sector leads back to itself.
  Put32(bytes_, FatEntry(bytes_, workbook_start_), workbook_start_);
  Expect(SpreadsheetFailure::kCorrupt,
         {"sector chain of stream \"Workbook\" loops back to sector " +
          std::to_string(workbook_start_)});

  // Further along: the tenth sector leads back to the third.
  bytes_ = original_;
  std::uint32_t sector = workbook_start_;
  std::uint32_t third = 0;
  for (int i = 0; i < 9; ++i) {
    if (i == 2) third = sector;
    sector = ReadU32(bytes_.data() + FatEntry(bytes_, sector));
  }
  Put32(bytes_, FatEntry(bytes_, sector), third);
  Expect(SpreadsheetFailure::kCorrupt, {"loops back to sector " + std::to_string(third)});

  // The directory's own chain loops.
  bytes_ = original_;
  const std::uint32_t directory = ReadU32(bytes_.data() + 48);
  Put32(bytes_, FatEntry(bytes_, directory), directory);
  Expect(SpreadsheetFailure::kCorrupt, {"sector chain of the directory loops"});
}

TEST_F(DamagedFile, PointersOutsideTheFile) {
  const struct {
    const char* what;
    std::size_t at;  // offset in the file; SIZE_MAX: the Workbook entry + `entry_field`
    std::size_t entry_field;
    std::uint32_t value;
    const char* says;
  } cases[] = {
      {"stream start sector", SIZE_MAX, 116, 0x00FFFFF0, "reaches sector 16777200, outside the"},
      {"stream size", SIZE_MAX, 120, 0x7FFFFFFF,
       "claims 2147483647 bytes, more than the whole file holds"},
      {"directory link", SIZE_MAX, 68, 5000, "a directory link points to entry 5000"},
      {"first directory sector", 48, 0, 0x00ABCDEF,
       "sector chain of the directory reaches sector 11259375"},
      {"FAT sector count", 44, 0, 0x01000000, "claims 16777216 FAT sectors"},
      {"FAT sector", 76, 0, 0x00FFFFFF, "FAT sector 0 is sector 16777215, outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bytes_ = original_;
    Put32(bytes_, c.at == SIZE_MAX ? workbook_entry_ + c.entry_field : c.at, c.value);
    Expect(SpreadsheetFailure::kCorrupt, {c.says});
  }
}

TEST_F(DamagedFile, RecordLongerThanItsStream) {
  // The stream ends 6 bytes into the sheet's BOF record, whose data is 16 bytes.
  const std::uint32_t bof = ViewOf(original_, path_).globals.sheets.at(0).bof_offset;
  Put32(bytes_, workbook_entry_ + 120, bof + 4 + 6);
  const std::string description = Expect(
      SpreadsheetFailure::kCorrupt,
      {"record 0x0809 at offset " + std::to_string(bof), "claims 16 bytes", "only 6 remain"});
  EXPECT_NE(description.find("sheet \"Strings\""), std::string::npos) << description;
}

TEST_F(DamagedFile, HugeClaimedStringCountIsNotBelieved) {
  // The table's header claims 4 billion strings; the strings that are there
  // still read, and memory follows the records, not the claim.
  const StreamView view = ViewOf(original_, path_);
  RecordReader reader(view.stream, 0, path_);
  Record sst;
  while (reader.Next(sst) && sst.type != record::kSst) {
  }
  const Bytes header(view.stream.begin() + static_cast<std::ptrdiff_t>(sst.offset),
                     view.stream.begin() + static_cast<std::ptrdiff_t>(sst.offset + 12));
  Put32(bytes_, Find(bytes_, header) + 8, 0xFFFFFFFF);
  auto book = OpenXlsWorkbookFromBytes(bytes_, "damaged.xls");
  auto sheet = book->ActiveSheet();
  EXPECT_EQ(CellText(*sheet, 1200, 1).substr(0, 6), "末行");

  // A cell that refers past the strings there are fails when it is read.
  bytes_ = original_;
  const std::size_t cell =
      Find(bytes_, {0xFD, 0x00, 0x0A, 0x00, 0x04, 0x00, 0x00, 0x00});  // LABELSST A5
  Put32(bytes_, cell + 4 + 6, 0x7FFFFFFF);
  book = OpenXlsWorkbookFromBytes(bytes_, "damaged.xls");
  sheet = book->ActiveSheet();
  EXPECT_EQ(CellText(*sheet, 4, 1), "第4行中文字符中文字符中文字符中文字符");
  std::u16string text;
  ExpectFailure(
      [&] { sheet->ReadCellText(5, 1, text); }, SpreadsheetFailure::kCorrupt,
      {"damaged.xls", "sheet \"Strings\"", "cell A5", "shared string 2147483647", "holds 1200"});
}

TEST_F(DamagedFile, CompoundFileWithoutAWorkbook) {
  // The Workbook stream renamed: another kind of document.
  bytes_[workbook_entry_] = 'X';
  Expect(SpreadsheetFailure::kNotAWorkbook, {"without a Workbook or Book stream"});
  // Renamed to the stream that an encrypted .xlsx keeps its package in.
  bytes_ = original_;
  const std::u16string name = u"EncryptedPackage";
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(workbook_entry_),
            bytes_.begin() + static_cast<std::ptrdiff_t>(workbook_entry_ + 64), 0);
  for (std::size_t i = 0; i < name.size(); ++i)
    bytes_[workbook_entry_ + 2 * i] = static_cast<std::uint8_t>(name[i]);
  bytes_[workbook_entry_ + 64] = static_cast<std::uint8_t>(2 * name.size() + 2);
  Expect(SpreadsheetFailure::kEncrypted, {"encrypted", "password"});
}

TEST(CodePage, DoubleByteStringsCountCharacters) {
  // "中文ab" in GBK: two 2-byte characters and two 1-byte ones.
  const Bytes gbk = {0xD6, 0xD0, 0xCE, 0xC4, 'a', 'b', 'c'};
  const CodePage chinese(936);
  ASSERT_TRUE(chinese.Supported());
  EXPECT_EQ(chinese.ByteCount(gbk, 4), 6u);
  EXPECT_EQ(chinese.ByteCount(gbk, 8), SIZE_MAX);
  std::u16string text;
  chinese.AppendChars(gbk, 4, text);
  EXPECT_EQ(text, u"中文ab");
  const CodePage western(1252);
  EXPECT_EQ(western.ByteCount(gbk, 4), 4u);
  text.clear();
  western.Append({gbk.data() + 4, 2}, text);
  EXPECT_EQ(text, u"ab");
}

}  // namespace
}  // namespace tuvo::testing
