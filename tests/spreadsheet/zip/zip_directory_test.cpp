// The zip reader's own reading of a plain archive's directory against
// libzip's: whatever it takes as plain, libzip must open and list the same
// entries of (names, sizes, checksums, methods, encryption), in order; the
// archives spreadsheet programs write must be plain. And the parts of a
// plain archive read without libzip must read, or fail, as libzip's do.
#include "spreadsheet/zip/zip_directory.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/zip/zip_package.h"
#include "support/invoice_workbook.h"
#include "support/raw_zip.h"
#include "support/scratch_dir.h"

namespace tuvo {
namespace {

namespace fs = std::filesystem;

// Both readers' results are brought to this form, so comparing two vectors checks the order and
// number of entries as well as each field. size counts the bytes after inflating, stored_size
// those held in the archive.
struct Listed {
  std::string name;
  std::uint64_t size = 0;
  std::uint64_t stored_size = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  bool encrypted = false;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this operator through the namespace of Listed and prints entries with it when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& e) {
  return out << '"' << e.name << "\" " << e.size << '/' << e.stored_size << " crc " << e.crc
             << " method " << e.method << (e.encrypted ? " encrypted" : "");
}

// What libzip lists, or nothing when it does not open the archive.
std::optional<std::vector<Listed>> LibzipListing(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so bytes must
  // stay alive until the archive is discarded.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    // A successful open hands the source over to the archive; after a failed one it still belongs
    // to this function and must be freed here.
    if (source != nullptr) zip_source_free(source);
    return std::nullopt;
  }
  std::vector<Listed> listed;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    // zip_stat_init leaves the name null, and a std::string can't be built from null, so a missing
    // name is listed as empty.
    listed.push_back({stat.name != nullptr ? stat.name : "", stat.size, stat.comp_size, stat.crc,
                      stat.comp_method, stat.encryption_method != ZIP_EM_NONE});
  }
  // Closes the archive without writing anything and frees the source with it.
  zip_discard(archive);
  return listed;
}

std::optional<std::vector<Listed>> PlainListing(const std::string& bytes) {
  // Stands in for a file: a read that does not fit wholly inside the bytes fails rather than
  // coming up short.
  const auto read = [&bytes](std::uint64_t offset, void* buffer, std::size_t n) {
    // Comparing n with the room left avoids a sum that could wrap, and the first test keeps the
    // subtraction from going below zero. With 100 bytes, offset 90 and n 20, 20 > 10 refuses the
    // read.
    if (offset > bytes.size() || n > bytes.size() - offset) return false;
    if (n > 0) std::memcpy(buffer, bytes.data() + offset, n);
    return true;
  };
  const auto plain = zip::ReadPlainDirectory(bytes.size(), read);
  if (!plain) return std::nullopt;
  std::vector<Listed> listed;
  for (const zip::DirectoryEntry& e : plain->entries) {
    listed.push_back({e.name, e.size, e.stored_size, e.crc, e.method, e.encrypted()});
  }
  return listed;
}

// Whatever is plain, libzip lists the same way.
void ExpectPlainAgrees(const std::string& bytes, const std::string& what) {
  // The check runs one way: an archive that isn't plain passes without a comparison, so a test
  // that needs an archive to be plain must assert that itself.
  const auto plain = PlainListing(bytes);
  if (!plain) return;
  const auto libzip = LibzipListing(bytes);
  // Leaves this function before the empty optional is dereferenced below; the calling test carries
  // on with its next archive.
  ASSERT_TRUE(libzip.has_value()) << what << ": taken as plain, but libzip does not open it";
  EXPECT_EQ(*plain, *libzip) << what;
}

// An archive written byte by byte, entries stored, with the fields a case changes.
struct Entry {
  // The flags go into both headers of the entry, while the extra fields are set apart for the
  // local header and the directory. Sizes and checksums are not fields here because Archive::Bytes
  // derives them from the data.
  std::string name;
  std::string data = "<x/>";
  std::string central_extra;
  std::string local_extra;
  std::uint16_t flags = 0;
};

// Sets the name alone, so the defaults of the other fields hold.
Entry Named(std::string name) {
  Entry entry;
  entry.name = std::move(name);
  return entry;
}

// Writes the lowest byte first, as zip headers need: 0x04034b50 in 4 bytes comes out as 50 4b 03
// 04, the "PK\3\4" of a local header. Bits above the given width are dropped.
void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The defaults make a plain archive of two entries, so a case has to change just the one thing it
// is about.
struct Archive {
  std::vector<Entry> entries = {Named("[Content_Types].xml"), Named("xl/workbook.xml")};
  std::string before;           // bytes before the first entry
  std::string between;          // bytes between the directory and its end record
  std::string comment;          // the archive's comment
  int count_off_by = 0;         // added to the end record's entry count
  std::uint16_t disk = 0;       // the end record's disk number
  std::string last_data_extra;  // appended to the last entry's data

  // Writes the local headers and data to out while collecting the directory beside it, since the
  // directory must follow the last entry but needs each entry's offset.
  std::string Bytes() const {
    std::string out = before;
    std::string directory;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      // Added before the checksum and sizes are taken, so the extra bytes are a proper part of the
      // entry and the headers still agree with the data.
      const std::string data = e.data + (i + 1 == entries.size() ? last_data_extra : std::string());
      const std::uint64_t offset = out.size();
      Put(out, 0x04034b50, 4);
      Put(out, 20, 2);
      Put(out, e.flags, 2);
      Put(out, 0, 2);  // stored
      Put(out, 0, 2);
      Put(out, 0x21, 2);
      Put(out, Crc(data), 4);
      Put(out, data.size(), 4);
      Put(out, data.size(), 4);
      Put(out, e.name.size(), 2);
      Put(out, e.local_extra.size(), 2);
      out += e.name + e.local_extra + data;
      Put(directory, 0x02014b50, 4);
      Put(directory, 20, 2);
      Put(directory, 20, 2);
      Put(directory, e.flags, 2);
      Put(directory, 0, 2);
      Put(directory, 0, 2);
      Put(directory, 0x21, 2);
      Put(directory, Crc(data), 4);
      Put(directory, data.size(), 4);
      Put(directory, data.size(), 4);
      Put(directory, e.name.size(), 2);
      Put(directory, e.central_extra.size(), 2);
      Put(directory, 0, 2);
      Put(directory, 0, 2);
      Put(directory, 0, 2);
      Put(directory, 0, 4);
      // Offsets count from the first entry, not from the start of the bytes. With the 7 bytes of
      // "MZ stub" in front, the first entry lies at 7 but is recorded at 0.
      Put(directory, offset - before.size(), 4);
      directory += e.name + e.central_extra;
    }
    const std::uint64_t directory_at = out.size() - before.size();
    out += directory + between;
    Put(out, 0x06054b50, 4);
    Put(out, disk, 2);
    Put(out, 0, 2);
    // An offset of -1 wraps in the unsigned sum and comes out right: two entries are counted as 1.
    Put(out, entries.size() + count_off_by, 2);
    Put(out, entries.size() + count_off_by, 2);
    // The bytes in between count towards the directory's size, so its offset plus its size still
    // reaches the end record and the stray bytes lie inside the stated range.
    Put(out, directory.size() + between.size(), 4);
    Put(out, directory_at, 4);
    Put(out, comment.size(), 2);
    return out + comment;
  }
};

// An Info-ZIP Unicode path field naming `name` for an entry called `original`.
std::string UnicodePath(const std::string& original, const std::string& name) {
  std::string field;
  Put(field, 0x7075, 2);
  // The length covers the version byte, the 4 bytes of checksum and the name, but not the id or
  // itself: "xl/other.xml" has 12 bytes, so 17 is written.
  Put(field, 5 + name.size(), 2);
  field.push_back(1);
  // The checksum of the header's own name ties the field to it; a reader ignores the field when
  // the two don't match.
  Put(field, Crc(original), 4);
  return field + name;
}

struct Case {
  const char* what;
  std::function<void(Archive&)> change;
  bool plain;  // the reader takes it without libzip
};

// Strings holding zero bytes are given their length, or they would end at the first zero. The
// timestamp field states 5 bytes and has them; the field too long for its room states 9 and has 1.
// The end record and locator placed in the data have their full 22 and 20 bytes, so they can be
// taken for real ones.
const Case kCases[] = {
    {"as written", [](Archive&) {}, true},
    {"a timestamp field",
     [](Archive& a) { a.entries[1].central_extra = std::string("UT\5\0\1\0\0\0\0", 9); }, true},
    {"an archive comment", [](Archive& a) { a.comment = "made by hand"; }, false},
    {"bytes before the first entry", [](Archive& a) { a.before = "MZ stub"; }, false},
    {"bytes between directory and end", [](Archive& a) { a.between = "xxxx"; }, false},
    {"one entry fewer counted", [](Archive& a) { a.count_off_by = -1; }, false},
    {"one entry more counted", [](Archive& a) { a.count_off_by = 1; }, false},
    {"a second disk", [](Archive& a) { a.disk = 1; }, false},
    {"a name in UTF-8",
     [](Archive& a) {
       a.entries[1].name = "xl/\xE5\x9B\xBE.xml";
       // Bit 11 declares the name to be UTF-8; the code page 437 case leaves it unset.
       a.entries[1].flags = 1 << 11;
     },
     false},
    {"a name in code page 437", [](Archive& a) { a.entries[1].name = "xl/\x81.xml"; }, false},
    {"a Unicode path field",
     [](Archive& a) {
       // Taken from the name the entry really has, so the field is valid and gives the entry a
       // second name.
       a.entries[1].central_extra = UnicodePath(a.entries[1].name, "xl/other.xml");
     },
     false},
    {"a zip64 field", [](Archive& a) { a.entries[1].central_extra = std::string("\1\0\0\0", 4); },
     false},
    {"an extra field too long for its room",
     [](Archive& a) { a.entries[1].central_extra = std::string("UT\x09\0\1", 5); }, false},
    {"an encrypted entry", [](Archive& a) { a.entries[1].flags = 1; }, true},
    {"an end record in the last entry's data",
     [](Archive& a) { a.last_data_extra = std::string("PK\5\6", 4) + std::string(18, '\0'); },
     false},
    {"a zip64 locator in the last entry's data",
     [](Archive& a) { a.last_data_extra = std::string("PK\6\7", 4) + std::string(16, '\0'); },
     false},
};

TEST(ZipDirectory, WhatIsPlainLibzipListsTheSameWay) {
  for (const Case& c : kCases) {
    Archive archive;
    c.change(archive);
    const std::string bytes = archive.Bytes();
    EXPECT_EQ(PlainListing(bytes).has_value(), c.plain) << c.what;
    ExpectPlainAgrees(bytes, c.what);
    // Every shorter copy too: a truncated archive is never plain.
    for (std::size_t cut = 1; cut < 64 && cut < bytes.size(); ++cut) {
      ExpectPlainAgrees(bytes.substr(0, bytes.size() - cut), std::string(c.what) + ", cut");
      EXPECT_FALSE(PlainListing(bytes.substr(0, bytes.size() - cut))) << c.what << ", cut " << cut;
    }
  }
}

TEST(ZipDirectory, WorkbooksOfWritersAndTheCorpusArePlainAsLibzipListsThem) {
  testing::ScratchDir dir;
  const std::string path = dir.File("book.xlsx");
  testing::InvoiceWorkbook(InvoiceKind::kVatInvoice).Invoice(5, "A1", "goods").Write(path);
  const std::string written = testing::ReadWholeFile(path).value();
  // Asserted on its own because the comparison below says nothing about a workbook that isn't
  // plain.
  EXPECT_TRUE(PlainListing(written)) << "libxlsxwriter's workbook";
  ExpectPlainAgrees(written, "libxlsxwriter's workbook");

  const fs::path corpus(TUVO_CORPUS_DIR);
  // The written workbook has been checked by now, so a missing corpus skips just the rest.
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int plain = 0;
  for (const auto& file : fs::recursive_directory_iterator(corpus)) {
    if (!file.is_regular_file() || file.file_size() > (64u << 20)) continue;
    const std::string bytes = testing::ReadWholeFile(file.path().string()).value_or("");
    // Passes over files that don't begin with "PK", including one that could not be read, which
    // arrives here as an empty string.
    if (bytes.rfind("PK", 0) != 0) continue;
    ExpectPlainAgrees(bytes, file.path().string());
    plain += PlainListing(bytes).has_value() ? 1 : 0;
  }
  // Without this the loop could pass having compared nothing.
  EXPECT_GT(plain, 0) << "no workbook of the corpus is plain";
}

// The bytes of `name` in a RawZip archive, and their first byte's offset.
std::size_t DataOffset(const std::string& bytes, const std::string& name) {
  // The first match is in the local header, as the directory comes after the entries. The data
  // starts right behind the name only when that header has no extra field.
  return bytes.find(name) + name.size();
}

TEST(ZipDirectory, PlainPartsReadAsLibzipReadsThem) {
  const std::string styles = "<styleSheet>" + std::string(3000, 's') + "</styleSheet>";
  testing::RawZip raw;
  raw.Add("xl/workbook.xml", "<workbook/>");
  raw.Add("xl/styles.xml", styles);
  const std::string sound = raw.Finish();
  const zip::InflateLimits limits{1u << 20};
  {
    const auto package = zip::ZipPackage::OpenMemory(sound.data(), sound.size(), "sound.xlsx");
    EXPECT_EQ(package->ReadPart("xl/styles.xml", limits), styles);
    EXPECT_EQ(package->PartSize("xl/styles.xml"), styles.size());
  }
  // The checksum changed in both headers, and a deflated byte damaged: the
  // whole part is refused before anything is handed out, and libzip says why.
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* says;
  };
  const Damage damages[] = {
      {"checksum",
       [](std::string& b) {
         // Visits each "PK" and keeps those that begin a local or a directory header. The name
         // must start exactly 30 or 46 bytes on, the fixed lengths of the two, which rules out the
         // headers of the other entry. Both checksums get the same change and so still agree with
         // each other.
         for (std::size_t at = b.find("PK"); at != std::string::npos; at = b.find("PK", at + 1)) {
           const bool local = b.compare(at, 4, "PK\3\4") == 0;
           const bool central = b.compare(at, 4, "PK\1\2") == 0;
           if ((local || central) && b.find("xl/styles.xml", at) == at + (local ? 30 : 46))
             b[at + (local ? 14 : 16)] ^= 0x55;
         }
       },
       "checksum"},
      {"deflated data", [](std::string& b) { b[DataOffset(b, "xl/styles.xml") + 2] ^= 0x7F; },
       "xl/styles.xml"},
  };
  for (const Damage& d : damages) {
    std::string bytes = sound;
    d.apply(bytes);
    // The damage must not show in the directory, or the failure below would not come from reading
    // a plain part.
    ASSERT_TRUE(PlainListing(bytes)) << d.what;
    const auto package = zip::ZipPackage::OpenMemory(bytes.data(), bytes.size(), "bad.xlsx");
    try {
      const std::string read = package->ReadPart("xl/styles.xml", limits);
      ADD_FAILURE() << d.what << ": read " << read.size() << " bytes";
    } catch (const SpreadsheetError& e) {
      EXPECT_NE(e.description().find(d.says), std::string::npos) << e.description();
      EXPECT_NE(e.description().find("bad.xlsx"), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace tuvo
