/*
 * Builds a list of named workbook shapes in .xlsx, .xls, .xml and .ods form, many in pairs just
 * inside and just past a limit on size, count or depth, others with content that is malformed or
 * cannot be stored. Each shape carries phrases that must or must not turn up and a function that
 * makes the file's bytes when called. The .xlsx shapes start from one sound book, with one part
 * replaced or its zip entries altered; the .xls ones are laid out byte by byte in a compound file;
 * the rest are put together as XML text. A Part keeps a long run as one block and a count, so a
 * huge file takes little memory to describe.
 */
#include "support/hostile_workbooks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string_view>

#include "support/raw_zip.h"

namespace tuvo::testing {
namespace {

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kOfficeRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::size_t kMiB = 1u << 20;

// A part's content: prefix + `repeat` copies of block + suffix.
struct Part {
  std::string prefix;
  std::string block;
  // Zero leaves the block out, so a part of modest size sits wholly in its prefix.
  std::size_t repeat = 0;
  std::string suffix;
};

// `n` bytes of lowercase letters with a period of 256: they deflate about
// 60 to 1, well within the readers' ratio limit, so only the shape decides.
std::string Letters(std::size_t n) {
  std::string period(256, 'a');
  // A fixed seed gives the same text on every run. The unsigned arithmetic wraps by definition,
  // and the shift by 16 skips the low bits, which repeat soonest in a generator of this kind.
  std::uint32_t state = 12345;
  for (char& c : period) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  std::string out;
  // Whole periods are appended while they fit, then a shortened one: 1000 bytes are three periods
  // of 256 and one of 232. Zero gives an empty string.
  out.reserve(n);
  while (out.size() < n) out.append(period, 0, std::min<std::size_t>(256, n - out.size()));
  return out;
}

// `bytes` of letters as a part: whole blocks of 64 KiB and the rest.
Part LettersPart(std::string prefix, std::size_t bytes, std::string suffix) {
  // A multiple of the 256-byte period, so the letters run on unbroken from block to block and into
  // the rest.
  constexpr std::size_t kBlock = 64 * 1024;
  // 524289 bytes become 8 blocks and a rest of 1 letter. The rest is placed in the suffix, ahead
  // of the closing text, and however large the part is, no more than one block and the rest are
  // held.
  Part part{std::move(prefix), Letters(kBlock), bytes / kBlock, Letters(bytes % kBlock)};
  part.suffix += suffix;
  return part;
}

// Holds all the copies in memory, unlike Part::repeat, which hands the zip writer one block and a
// count.
std::string Repeat(std::string_view text, std::size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += text;
  return out;
}

// The parts of a small, sound workbook: one sheet whose A1 holds shared
// string 0, a styles part with one custom number format.
using Book = std::map<std::string, Part>;

// Both arguments go in as raw XML. `root_attributes` follows a closing quote directly, so it must
// begin with a space; `inside_root` lands after the sheets element. The sheet's rId1 has to match
// the first relationship in WorkbookRels.
std::string WorkbookXml(std::string_view inside_root = {}, std::string_view root_attributes = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"" +
         std::string(kMain) + "\" xmlns:r=\"" + std::string(kOfficeRel) + "\"" +
         std::string(root_attributes) +
         "><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" +
         std::string(inside_root) + "</workbook>";
}

// Targets are relative to xl/, where the workbook lies. `sheet_target` is pasted in unescaped, so
// the shapes can pad it with path segments as long as it still leads to the sheet.
std::string WorkbookRels(std::string_view sheet_target = "worksheets/sheet1.xml") {
  const std::string type = std::string(kOfficeRel) + "/";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         type + "worksheet\" Target=\"" + std::string(sheet_target) +
         "\"/><Relationship Id=\"rId2\" Type=\"" + type +
         "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + type +
         "styles\" Target=\"styles.xml\"/></Relationships>";
}

// These strings are built during static initialisation, in the order written, so HostileWorkbooks
// must not be called from a static initialiser of another source file, which may run earlier. The
// head leaves worksheet and sheetData open.
const std::string kSheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" +
                               std::string(kMain) + "\"><sheetData>";
const std::string kTitleRow = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
const std::string kSheetTail = "</sheetData></worksheet>";
// Holds item 0, the one A1 refers to, and leaves sst open, so whatever items a shape adds come
// later and A1 still finds its text.
const std::string kStringsHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"" +
                                 std::string(kMain) + "\"><si><t>title</t></si>";
const std::string kStylesHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"" + std::string(kMain) + "\">";
// Kept apart from kStylesHead because numFmts, where a part has them, must come before cellXfs.
// The second xf uses 164, the id that the custom formats here are given.
const std::string kStylesBody =
    "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>";

// Every part lies wholly in its prefix. The zip container shapes rely on this, as they pass on
// nothing but `part.prefix`; a part given a block or suffix here would be cut short in them.
Book SoundBook() {
  Book book;
  book["[Content_Types].xml"].prefix =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
      "Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  book["_rels/.rels"].prefix =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Id=\"rId1\" Type=\"" +
      std::string(kOfficeRel) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  book["xl/workbook.xml"].prefix = WorkbookXml();
  book["xl/_rels/workbook.xml.rels"].prefix = WorkbookRels();
  book["xl/worksheets/sheet1.xml"].prefix = kSheetHead + kTitleRow + kSheetTail;
  book["xl/sharedStrings.xml"].prefix = kStringsHead + "</sst>";
  book["xl/styles.xml"].prefix = kStylesHead +
                                 "<numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                                 "formatCode=\"0.00\"/></numFmts>" +
                                 kStylesBody + "</styleSheet>";
  return book;
}

// The map's order decides the order of entries: [Content_Types].xml comes first, since '[' sorts
// before both '_' and 'x'.
std::string Zip(const Book& book) {
  RawZip zip;
  for (const auto& [name, part] : book)
    zip.Add(name, part.prefix, part.block, part.repeat, part.suffix);
  return zip.Finish();
}

// The sound workbook with one part replaced.
std::function<std::string()> With(std::string name, Part part) {
  // The closure owns the name and the part, and builds and zips the book on each call, so a shape
  // waiting in the list costs no more than its own part. The part is copied into the book, not
  // moved, so that the closure can be called again.
  return [name = std::move(name), part = std::move(part)] {
    Book book = SoundBook();
    book[name] = part;
    return Zip(book);
  };
}

// Where each kind of part goes, and how its content begins and ends around
// the shape (which lies inside the root element, after the part's own content).
struct PartFrame {
  // Goes into the shape names, which keeps them distinct from frame to frame, and is what IsLarge
  // compares.
  const char* label;
  const char* name;
  std::string head;
  std::string tail;
};

// The sheet's shape comes after a closed sheetData, so its rows are read before the shape is met.
// The workbook's head is the sound XML with its closing tag cut off, which works because
// WorkbookXml ends in exactly that tag.
std::vector<PartFrame> Frames() {
  return {
      {"sheet", "xl/worksheets/sheet1.xml", kSheetHead + kTitleRow + "</sheetData>",
       "</worksheet>"},
      {"strings", "xl/sharedStrings.xml", kStringsHead, "</sst>"},
      {"styles", "xl/styles.xml", kStylesHead + kStylesBody, "</styleSheet>"},
      {"workbook", "xl/workbook.xml",
       WorkbookXml().substr(0, WorkbookXml().size() - std::strlen("</workbook>")), "</workbook>"},
  };
}

bool IsLarge(const PartFrame& frame) {
  // The views make this a comparison of text; two plain `const char*` would be compared by
  // address.
  return std::string_view(frame.label) == "sheet" || std::string_view(frame.label) == "strings";
}

// Elements nested `depth` deep (around nothing), each declaring the prefix x.
Part Nested(const PartFrame& frame, std::size_t depth, std::string_view inside = {}) {
  Part part;
  part.prefix = frame.head;
  part.block = "<x:n xmlns:x=\"urn:x\">";
  // The openings cost one block of 21 bytes at any depth, but the closings are spelled out at 6
  // bytes each, which for 5,000,000 levels would be 30 MB held in memory. Past 100,000 levels
  // `inside` and the frame's tail are therefore left out as well.
  part.repeat = depth;
  // Past any limit the part may as well end unclosed.
  if (depth <= 100000) part.suffix = std::string(inside) + Repeat("</x:n>", depth) + frame.tail;
  return part;
}

// The prefixes shape: p0 declared on the outermost of `depth` nested
// elements, 31 other prefixes on each of the others, then a million elements
// using p0, whose binding lies under all the others.
Part Prefixes(const PartFrame& frame, std::size_t depth) {
  Part part;
  part.prefix = frame.head + "<x:n xmlns:x=\"urn:x\" xmlns:p0=\"urn:p0\">";
  for (std::size_t level = 1; level < depth; ++level) {
    part.prefix += "<x:n";
    // The level is part of the name, so no declaration hides another. With 254 levels, 253 of them
    // declare 31 prefixes each, which puts 7,843 bindings between p0 and its use.
    for (int i = 0; i < 31; ++i) {
      part.prefix += " xmlns:q" + std::to_string(level) + "_" + std::to_string(i) + "=\"urn:q\"";
    }
    part.prefix += ">";
  }
  part.block = Repeat("<p0:e/>", 1000);
  part.repeat = 1000;
  // Closes the `depth` elements, the outermost included. Counting the root and p0:e, the tree is
  // depth + 2 levels deep, which is why the shapes meant to stay within the depth limit pass depth
  // - 2.
  part.suffix = Repeat("</x:n>", depth) + frame.tail;
  return part;
}

// CFB (compound file) version 4 holding one stream, "Workbook".
std::string CompoundFile(std::string stream) {
  constexpr std::size_t kSector = 4096;
  // Streams shorter than the cutoff written at offset 56 belong in the mini stream. Padding with
  // zeros to exactly 4096 bytes keeps even the smallest book in ordinary sectors.
  if (stream.size() < 4096) stream.resize(4096, '\0');  // no mini stream
  const std::size_t stream_sectors = (stream.size() + kSector - 1) / kSector;
  // The FAT has one 4-byte entry for each sector, 1024 to a sector, and must cover its own sectors
  // and the directory too, so its size is found by trying. Two million sheets make a stream of
  // 26,000,066 bytes or 6348 sectors: 6 FAT sectors cover 6144, too few for 6355, while 7 cover
  // 7168, enough for 6356.
  std::size_t fat_sectors = 1;
  while (fat_sectors * 1024 < fat_sectors + 1 + stream_sectors) ++fat_sectors;
  // The header has room for 109 FAT sector numbers, and the further list sectors that a longer FAT
  // needs are not written. That allows streams of up to about 456 MB.
  if (fat_sectors > 109) throw std::runtime_error("stream too large for the header's FAT list");
  // The header takes up the first 4096 bytes, then come the FAT, one directory sector and the
  // stream. Sector n therefore starts at (n + 1) * 4096. The zero fill also serves as the value of
  // each field not set below.
  std::string file(kSector * (1 + fat_sectors + 1 + stream_sectors), '\0');
  // The format is little-endian, so the bytes are written one by one, whatever the host's order.
  auto put16 = [&](std::size_t at, std::uint32_t v) {
    file[at] = static_cast<char>(v & 0xFF);
    file[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  // Marks in the FAT for an unused sector, the end of a chain and a sector of the FAT itself. In
  // directory entries, kFree means that there is no sibling or child.
  constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD;
  std::memcpy(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(24, 0x003E);
  put16(26, 0x0004);
  put16(28, 0xFFFE);
  // Sizes are stored as powers of two: 2^12 is 4096 and must agree with kSector and with major
  // version 4 above; 2^6 gives mini sectors of 64 bytes.
  put16(30, 12);
  put16(32, 6);
  put32(40, 1);  // directory sectors
  put32(44, static_cast<std::uint32_t>(fat_sectors));
  // The FAT fills sectors 0 to fat_sectors - 1, so the directory's sector number equals their
  // count.
  const auto directory = static_cast<std::uint32_t>(fat_sectors);
  put32(48, directory);
  put32(56, 4096);
  // There is no mini FAT, and at offset 68 no further list of FAT sectors; the counts that go with
  // them stay zero from the fill.
  put32(60, kEnd);
  put32(68, kEnd);
  for (std::size_t i = 0; i < 109; ++i)
    put32(76 + 4 * i, i < fat_sectors ? static_cast<std::uint32_t>(i) : kFree);
  // The FAT.
  const std::size_t total = fat_sectors + 1 + stream_sectors;
  // Every entry of every FAT sector is written, since a zero left over would be a link to sector
  // 0. In the one-sheet book, entry 0 is kFat, entry 1 (the directory) and entry 2 (the stream's
  // single sector) are kEnd, and the other 1021 are kFree.
  for (std::size_t s = 0; s < fat_sectors * 1024; ++s) {
    std::uint32_t value = kFree;
    if (s < fat_sectors) {
      value = kFat;
    } else if (s == directory) {
      value = kEnd;
    } else if (s < total) {
      // The stream's sectors lie in a row, so each one links to the next number and the last one
      // ends the chain.
      value = s + 1 < total ? static_cast<std::uint32_t>(s + 1) : kEnd;
    }
    put32(kSector + 4 * s, value);
  }
  // The directory: the root and the stream.
  const std::size_t dir = kSector * (1 + directory);
  auto entry = [&](std::size_t index, std::u16string_view name, std::uint8_t type,
                   std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    const std::size_t at = dir + 128 * index;
    for (std::size_t i = 0; i < name.size(); ++i) put16(at + 2 * i, name[i]);
    // The length is in bytes and counts the closing zero, which the fill has already supplied: the
    // 8 characters of Workbook give 18.
    put16(at + 64, static_cast<std::uint32_t>(2 * (name.size() + 1)));
    file[at + 66] = static_cast<char>(type);
    file[at + 67] = 1;  // black
    put32(at + 68, kFree);
    put32(at + 72, kFree);
    put32(at + 76, child);
    put32(at + 116, start);
    put32(at + 120, static_cast<std::uint32_t>(size));
    put32(at + 124, static_cast<std::uint32_t>(size >> 32));
  };
  // The root points to entry 1 as its only child. It has no start sector and no size of its own,
  // because those would describe the mini stream.
  entry(0, u"Root Entry", 5, 1, kEnd, 0);
  entry(1, u"Workbook", 2, kFree, directory + 1, stream.size());
  // A directory sector has room for 32 entries. The 30 unused ones still need their links set to
  // none, as zero would refer to the root.
  for (std::size_t i = 2; i < kSector / 128; ++i) {
    put32(dir + 128 * i + 68, kFree);
    put32(dir + 128 * i + 72, kFree);
    put32(dir + 128 * i + 76, kFree);
  }
  // The stream begins in sector directory + 1, which lies one sector further into the file because
  // of the header.
  std::memcpy(file.data() + kSector * (directory + 2), stream.data(), stream.size());
  return file;
}

// Writes the type and the length as 16-bit little-endian numbers, then the data, which must stay
// below 65536 bytes or the length is cut off. The records here hold 16 bytes at most.
void Record(std::string& out, std::uint16_t type, std::string_view data) {
  out.push_back(static_cast<char>(type & 0xFF));
  out.push_back(static_cast<char>(type >> 8));
  out.push_back(static_cast<char>(data.size() & 0xFF));
  out.push_back(static_cast<char>(data.size() >> 8));
  out += data;
}

// A BIFF8 workbook listing `sheets` sheets, all of them the one worksheet,
// whose A1 holds the number `a1`.
std::string XlsBook(std::size_t sheets, double a1) {
  std::string bof_data(16, '\0');
  bof_data[1] = 0x06;  // BIFF8
  bof_data[2] = 0x05;  // the workbook globals
  // The sheet records must give the offset of the worksheet, which starts right after the globals,
  // so their size is worked out before anything is written. One sheet gives 20 + 13 + 4 = 37. The
  // terms are the opening record, the sheet records and the end record, and must follow any change
  // to their lengths.
  const std::size_t globals_size = (4 + 16) + sheets * (4 + 9) + 4;
  std::string stream;
  Record(stream, 0x0809, bof_data);
  std::string sheet(9, '\0');
  // Stores the worksheet's offset, low byte first. As the same record is then written `sheets`
  // times, each listed sheet costs only 13 bytes of stream.
  for (int i = 0; i < 4; ++i) sheet[i] = static_cast<char>(globals_size >> (8 * i));
  sheet[6] = 1;  // one character, compressed
  sheet[8] = 'S';
  for (std::size_t i = 0; i < sheets; ++i) Record(stream, 0x0085, sheet);
  Record(stream, 0x000A, {});
  std::string sheet_bof = bof_data;
  sheet_bof[2] = 0x10;  // a worksheet
  Record(stream, 0x0809, sheet_bof);
  std::string number(14, '\0');
  // The six bytes before the value stay zero: row 0, column 0 and cell format 0, hence A1. The
  // double is copied bit for bit, so NaN and infinity survive, but the host has to be
  // little-endian as the format is.
  std::memcpy(number.data() + 6, &a1, 8);
  Record(stream, 0x0203, number);
  Record(stream, 0x000A, {});
  return CompoundFile(std::move(stream));
}

// An XML Spreadsheet 2003 file: `styles` in its Styles element, one worksheet
// holding `rows` (Table content).
std::string XmlSpreadsheet(const std::string& styles, const std::string& rows,
                           const std::string& after = "") {
  // `after` lands behind the table yet still inside the worksheet. The sheet-count shapes insert
  // their text right before the final closing tag, so the file must go on ending in it.
  return "<?xml version=\"1.0\"?>\n<Workbook "
         "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Styles>" +
         styles + "</Styles><Worksheet ss:Name=\"Sheet1\"><Table>" + rows + "</Table>" + after +
         "</Worksheet></Workbook>";
}

// An OpenDocument spreadsheet whose content.xml is prefix + `repeat` copies
// of block + suffix around one table, `styles` as its automatic styles.
std::string Ods(const Part& table, const std::string& styles = "") {
  RawZip zip;
  // OpenDocument wants the mimetype entry to be the first in the package, so this call stays ahead
  // of the others.
  zip.Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  zip.Add("META-INF/manifest.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-"
          "entry manifest:full-path=\"/\" "
          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><manifest:file-"
          "entry manifest:full-path=\"content.xml\" "
          "manifest:media-type=\"text/xml\"/></manifest:manifest>");
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>" +
      styles +
      "</office:automatic-styles><office:body><office:spreadsheet><table:table "
      "table:name=\"Sheet1\">";
  const std::string tail =
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  // The table's own prefix and suffix join the fixed text around them, while its block is passed
  // on with its count, so that rows by the hundred thousand need not be spelled out here.
  zip.Add("content.xml", head + table.prefix, table.block, table.repeat, table.suffix + tail);
  return zip.Finish();
}

// `text` is raw markup, which lets callers pass text:s elements in it; `attributes` must begin
// with a space. The same goes for the arguments of OdsRow.
std::string OdsText(const std::string& text, const std::string& attributes = "") {
  return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
         "</text:p></table:table-cell>";
}

std::string OdsRow(const std::string& cells, const std::string& attributes = "") {
  return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// `count` automatic styles, each with a name and a data style name of about
// 100 bytes that differ from style to style (so that they deflate as text does).
std::string OdsStyles(std::size_t count) {
  std::string styles;
  for (std::size_t i = 0; i < count; ++i) {
    // Multiplying by a number that the prime modulus does not divide gives each i below the
    // modulus an id of its own. An id has at most 10 digits, so at least 90 letters of padding
    // remain.
    const std::string id = std::to_string(i * 2654435761u % 1000000007u);
    const std::string name = id + std::string(100 - id.size(), 'a' + static_cast<char>(i % 26));
    styles += "<style:style style:name=\"" + name + "\" style:data-style-name=\"" + name + "\"/>";
  }
  return styles;
}

}  // namespace

std::vector<HostileWorkbook> HostileWorkbooks() {
  std::vector<HostileWorkbook> shapes;
  auto add = [&](std::string name, std::string must_hold, std::string must_not_hold,
                 std::function<std::string()> bytes, std::string extension = ".xlsx") {
    // The functions are called after this one has returned, so a closure passed as `bytes` must
    // own what it uses and capture no local by reference.
    shapes.push_back(HostileWorkbook{std::move(name), std::move(extension), std::move(must_hold),
                                     std::move(must_not_hold), std::move(bytes)});
  };

  // Each of the four frames yields 16 shapes, 64 in all, with the limits chosen by IsLarge. The
  // parts are built here and now; the zipping waits until a shape's function is called.
  for (const PartFrame& frame : Frames()) {
    const std::string label = frame.label;
    const bool large = IsLarge(frame);
    // Nesting: the root is one level.
    const std::size_t depth = large ? 256 : 64;
    const std::string too_deep = "nested more than " + std::to_string(depth) + " deep";
    // With the root as one level, 255 nested elements reach exactly 256 in a large part and 63
    // reach 64 in a small one; the next shape adds the one that is too many.
    add("depth_" + label + "_inside", "", too_deep, With(frame.name, Nested(frame, depth - 1)));
    add("depth_" + label + "_over", too_deep, "", With(frame.name, Nested(frame, depth)));
    add("depth_" + label + "_millions", too_deep, "", With(frame.name, Nested(frame, 5000000)));

    // Namespace prefixes in scope.
    add("prefixes_" + label, "", "deep", With(frame.name, Prefixes(frame, depth - 2)));
    add("prefixes_" + label + "_deep", too_deep, "", With(frame.name, Prefixes(frame, 20000)));

    // Attributes: count and length.
    const std::size_t attributes = large ? 256 : 128;
    const std::string too_many = "more than " + std::to_string(attributes) + " attributes";
    // `n` includes the declaration of x, so 256 adds b1 to b255. For a million, the 999 names of
    // the block are repeated 1000 times, 999,001 attributes in total.
    auto many = [&](std::size_t n) {
      Part part;
      part.prefix = frame.head + "<x:a xmlns:x=\"urn:x\"";  // one attribute already
      std::string block;
      for (std::size_t i = 1; i < std::min<std::size_t>(n, 1000); ++i) {
        block += " b" + std::to_string(i) + "=\"1\"";
      }
      if (n <= 1000) {
        part.prefix += block;
      } else {
        // Names repeat past the first thousand: a duplicate is an error too,
        // but only once the count is read.
        part.block = block;
        part.repeat = n / 1000;
      }
      part.suffix = "/>" + frame.tail;
      return part;
    };
    add("attributes_" + label + "_inside", "", too_many, With(frame.name, many(attributes)));
    add("attributes_" + label + "_over", too_many, "", With(frame.name, many(attributes + 1)));
    add("attributes_" + label + "_million", too_many, "", With(frame.name, many(1000000)));

    const std::size_t value_limit = large ? 512 * 1024 : 32 * 1024;
    const std::string too_long_value = "attribute value longer than " + std::to_string(value_limit);
    // Letters need no escaping, so the value is exactly `n` bytes long. The large limit of 524288
    // takes 8 whole blocks, and one byte more adds a single letter.
    auto value = [&](std::size_t n) {
      return LettersPart(frame.head + "<x:a xmlns:x=\"urn:x\" v=\"", n, "\"/>" + frame.tail);
    };
    add("value_" + label + "_inside", "", too_long_value, With(frame.name, value(value_limit)));
    add("value_" + label + "_over", too_long_value, "", With(frame.name, value(value_limit + 1)));
    add("value_" + label + "_100MiB", too_long_value, "", With(frame.name, value(100 * kMiB)));

    // Comments and processing instructions (from "<" to ">").
    const std::size_t comment_limit = large ? kMiB : 64 * 1024;
    const std::string too_long_comment = "comment longer than " + std::to_string(comment_limit);
    // The limit counts the comment from "<" to ">", and its delimiters take 4 + 3 = 7 bytes, so
    // 65536 leaves 65529 letters. `n` must be at least 7, or the subtraction wraps around.
    auto comment = [&](std::size_t n) {
      return LettersPart(frame.head + "<!--", n - 7, "-->" + frame.tail);
    };
    add("comment_" + label + "_inside", "", too_long_comment,
        With(frame.name, comment(comment_limit)));
    add("comment_" + label + "_over", too_long_comment, "",
        With(frame.name, comment(comment_limit + 1)));
    add("comment_" + label + "_400MB", too_long_comment, "",
        With(frame.name, comment(400 * 1000 * 1000)));
    const std::string too_long_instruction =
        "processing instruction longer than " + std::to_string(comment_limit);
    // Again 7 bytes of markup, here 5 for the opening with its space and 2 for the end.
    auto instruction = [&](std::size_t n) {
      return LettersPart(frame.head + "<?pi ", n - 7, "?>" + frame.tail);
    };
    add("instruction_" + label + "_inside", "", too_long_instruction,
        With(frame.name, instruction(comment_limit)));
    add("instruction_" + label + "_over", too_long_instruction, "",
        With(frame.name, instruction(comment_limit + 1)));
  }

  // Number format codes: Excel's limit, and zeros far past it.
  auto format = [](std::string code) {
    Part part;
    part.prefix = kStylesHead + "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" +
                  code + "\"/></numFmts>" + kStylesBody + "</styleSheet>";
    return With("xl/styles.xml", part);
  };
  add("format_code_inside", "", "more than the 255", format(std::string(255, '0')));
  add("format_code_over", "code of 256 characters, more than the 255", "",
      format(std::string(256, '0')));
  // These zeros exceed the 32768 bytes that an attribute value may have in the styles part, so the
  // phrase expected is the one about attributes and not the one about 255 characters.
  add("format_code_300000_zeros", "attribute value longer than", "",
      format(std::string(300000, '0')));

  // Shared strings: millions of empty items, and text, up to the 64 MiB the
  // part may hold in memory and just past it.
  const auto strings = [](const std::string& block, std::uint64_t bytes) {
    Part part;
    part.prefix = kStringsHead;
    part.block = block;
    part.suffix = "</sst>";
    // As many whole blocks as fit go in, then spaces before the closing tag fill the part up to
    // exactly `bytes`, so that kStringsLimit + 1 is over by a single byte. `repeat` is computed
    // while the suffix is still the bare tag; `bytes` must be at least the size of head and tag
    // together.
    part.repeat =
        static_cast<std::size_t>((bytes - part.prefix.size() - part.suffix.size()) / block.size());
    part.suffix =
        std::string(bytes - part.prefix.size() - part.repeat * block.size() - part.suffix.size(),
                    ' ') +
        part.suffix;
    return With("xl/sharedStrings.xml", part);
  };
  // One block is 1728 bytes and 256 items in both spellings of an empty item. The 20000 blocks'
  // worth of bytes asked for below comes to more than five million items in about 35 MB.
  const std::string empty_items = Repeat("<si/>", 200) + Repeat("<si><t/></si>", 56);
  const std::string text_items = Repeat("<si><t>" + Repeat("abcdefghij", 300) + "</t></si>", 4);
  constexpr std::uint64_t kStringsLimit = 64u << 20;
  add("strings_millions_empty", "", "", strings(empty_items, 20000 * empty_items.size()));
  add("strings_empty_inside", "", "inflates to more than", strings(empty_items, kStringsLimit));
  add("strings_text_inside", "", "inflates to more than", strings(text_items, kStringsLimit));
  add("strings_text_over", "inflates to more than 67108864 bytes", "",
      strings(text_items, kStringsLimit + 1));

  // Relationship targets: path segments and length.
  auto target = [](std::string text) {
    Part part;
    part.prefix = WorkbookRels(text);
    return With("xl/_rels/workbook.xml.rels", part);
  };
  // Each "./" is one segment that leads nowhere: 254 of them with worksheets and sheet1.xml make
  // 256, and 255 make 257. The target still resolves to the sheet.
  add("target_segments_inside", "", "path segments",
      target(Repeat("./", 254) + "worksheets/sheet1.xml"));
  add("target_segments_over", "more than 256 path segments", "",
      target(Repeat("./", 255) + "worksheets/sheet1.xml"));
  // The ".." cancels the long segment, so the path leads to the sheet again. The text after the
  // x's has 25 bytes, hence 4025 here and 4125 in the next shape.
  add("target_length_inside", "", "a target of",
      target(std::string(4000, 'x') + "/../worksheets/sheet1.xml"));
  add("target_length_over", "a target of 4125 bytes", "",
      target(std::string(4100, 'x') + "/../worksheets/sheet1.xml"));
  add("target_8_million_segments", "attribute value longer than", "", [] {
    Book book = SoundBook();
    // The "@" occurs nowhere else in this XML, so it marks where to split the text around the
    // target. In its place go 256 blocks of 32768 segments, 8,388,608 in 16 MiB, which is why the
    // phrase is that of an overlong attribute value.
    const std::string rels = WorkbookRels("@");
    const std::size_t at = rels.find('@');
    book["xl/_rels/workbook.xml.rels"] =
        Part{rels.substr(0, at), Repeat("a/", 32768), 256, rels.substr(at + 1)};
    return Zip(book);
  });

  // A sheet error after a million rows.
  {
    Part part;
    part.prefix = kSheetHead + kTitleRow;
    std::string rows;
    for (int r = 2; r <= 1000; ++r) {
      rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
              std::to_string(r) + "</v></c></row>";
    }
    part.block = rows;
    part.repeat = 1;
    std::string late;
    // Row numbers must keep rising, so these rows cannot be a repeated block. They are spelled
    // out, about 51 MB, and stay in memory as long as the shape does.
    for (int r = 1001; r <= 1048576; ++r) {
      late += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
              "\"><v>1</v></c></row>";
    }
    // Row 5 arrives after the last row of the grid, so the error shows only once everything before
    // it has been read.
    part.suffix = late + "<row r=\"5\"><c r=\"A5\"><v>1</v></c></row>" + kSheetTail;
    add("late_row_error", "row 5 comes after row 1048576", "",
        With("xl/worksheets/sheet1.xml", part));
  }

  // The zip container.
  add("zip_duplicate_names", "two entries for one part", "", [] {
    Book book = SoundBook();
    RawZip zip;
    for (const auto& [name, part] : book) zip.Add(name, part.prefix);
    // Differs from the workbook's entry in case alone; part names in such a package are equivalent
    // when they match without regard to case.
    zip.Add("XL/Workbook.xml", book["xl/workbook.xml"].prefix);
    return zip.Finish();
  });
  add("zip_local_name_differs", "has a local header whose name differs", "", [] {
    Book book = SoundBook();
    RawZip zip;
    for (const auto& [name, part] : book) {
      zip.Add(name, part.prefix);
      // The call names no entry, so it comes directly after the Add it is meant for. Both names
      // have the same length and differ in their last letter.
      if (name == "xl/workbook.xml") zip.SetLocalName("xl/workbook.xmm");
    }
    return zip.Finish();
  });

  // Entries by the hundred thousand: only their directory records cost. The
  // end record's 16-bit count wraps; the directory still holds them all.
  const auto entries = [](std::size_t extra) {
    return [extra] {
      Book book = SoundBook();
      RawZip zip;
      for (const auto& [name, part] : book) zip.Add(name, part.prefix);
      // `extra` is the total, not an addition: the book's 7 parts count towards it, so 131072 adds
      // 131,065 empty entries. In 16 bits that total wraps to 0, and 131073 wraps to 1.
      for (std::size_t i = book.size(); i < extra; ++i) zip.Add("x/" + std::to_string(i), "");
      return zip.Finish();
    };
  };
  add("zip_entries_inside", "", "entries, the most", entries(131072));
  add("zip_entries_over", "lists more than 131072 entries", "", entries(131073));

  // .xls: sheet records by the million, numbers a cell cannot hold.
  add(
      "xls_sheets_inside", "", "sheets", [] { return XlsBook(65536, 1.5); }, ".xls");
  add(
      "xls_sheets_over", "more than 65536 sheets", "", [] { return XlsBook(65537, 1.5); }, ".xls");
  // The stream runs to 26 MB, which also makes the compound file need several FAT sectors.
  add(
      "xls_sheets_2_million", "more than 65536 sheets", "", [] { return XlsBook(2000000, 1.5); },
      ".xls");
  add(
      "xls_nan_number", "cell A1: the stored number NaN", "",
      [] { return XlsBook(1, std::numeric_limits<double>::quiet_NaN()); }, ".xls");
  add(
      "xls_infinite_number", "cell A1: the stored number infinity", "",
      [] { return XlsBook(1, std::numeric_limits<double>::infinity()); }, ".xls");

  // XML Spreadsheet 2003: rows and columns within the grid, a format
  // classified once, sheets, nesting and cell texts.
  const auto xml = [&](std::string name, std::string must_hold, std::string must_not_hold,
                       std::function<std::string()> bytes) {
    add(std::move(name), std::move(must_hold), std::move(must_not_hold), std::move(bytes), ".xml");
  };
  // A span counts the rows after its own: from row 1048575 a span of 1 ends on the last row,
  // 1048576, and a span of 2 would end one past it.
  const std::string past_rows = "row 1048576";
  xml("xmlss_span_inside", "", past_rows,
      [] { return XmlSpreadsheet("", "<Row ss:Index=\"1048575\" ss:Span=\"1\"/>"); });
  xml("xmlss_span_over", "which may span up to row 1048576", "",
      [] { return XmlSpreadsheet("", "<Row ss:Index=\"1048575\" ss:Span=\"2\"/>"); });
  // Each element covers all 1048576 rows, so the second one already starts too late. Added up, the
  // spans reach 2,202,009,600 rows, more than a signed 32-bit number holds.
  xml("xmlss_spans_51KB", "a row comes after row 1048576", "",
      [] { return XmlSpreadsheet("", Repeat("<Row ss:Span=\"1048575\"/>", 2100)); });
  // Starting in column 2, a merge across 16382 more ends in column 16384, which is XFD; 16383 more
  // would end in 16385.
  xml("xmlss_merges_inside", "", "column XFD", [] {
    return XmlSpreadsheet("", "<Row><Cell ss:Index=\"2\" ss:MergeAcross=\"16382\"/></Row>");
  });
  xml("xmlss_merges_over", "which may merge up to column XFD", "", [] {
    return XmlSpreadsheet("", "<Row><Cell ss:Index=\"2\" ss:MergeAcross=\"16383\"/></Row>");
  });
  // Going through the format anew for each cell would mean 200,000 times 524,287 characters, about
  // 105 billion.
  xml("xmlss_format_for_every_number", "", "", [] {
    // The longest attribute value there may be, and 200,000 number cells under it.
    return XmlSpreadsheet("<Style ss:ID=\"s\"><NumberFormat ss:Format=\"" +
                              Repeat("0", 512 * 1024 - 1) + "\"/></Style>",
                          Repeat("<Row><Cell ss:StyleID=\"s\"><Data "
                                 "ss:Type=\"Number\">1</Data></Cell></Row>",
                                 200000));
  });
  // The file already has one worksheet, so 65535 more make 65536, and the next shape goes one
  // beyond.
  xml("xmlss_sheets_inside", "", "sheets", [] {
    std::string file = XmlSpreadsheet("", "");
    file.insert(file.size() - std::strlen("</Workbook>"), Repeat("<Worksheet/>", 65535));
    return file;
  });
  xml("xmlss_sheets_over", "holds more than 65536 sheets", "", [] {
    std::string file = XmlSpreadsheet("", "");
    file.insert(file.size() - std::strlen("</Workbook>"), Repeat("<Worksheet/>", 65536));
    return file;
  });
  xml("xmlss_nested_worksheet", "opens a Worksheet inside this worksheet", "",
      [] { return XmlSpreadsheet("", "<Row/>", "<Worksheet><Table><Row/></Table></Worksheet>"); });
  // Shared by the .xml and the .ods shapes, and equal to kMiB, from which the XML texts take their
  // length.
  const std::string cell_too_long = "the cell's text is longer than 1048576 bytes";
  xml("xmlss_cell_text_inside", "", cell_too_long, [] {
    return XmlSpreadsheet(
        "", "<Row><Cell><Data ss:Type=\"String\">" + Letters(kMiB) + "</Data></Cell></Row>");
  });
  xml("xmlss_cell_text_over", cell_too_long, "", [] {
    return XmlSpreadsheet(
        "", "<Row><Cell><Data ss:Type=\"String\">" + Letters(kMiB + 1) + "</Data></Cell></Row>");
  });
  xml("xmlss_nan", "the stored number NaN", "", [] {
    return XmlSpreadsheet("", "<Row><Cell><Data ss:Type=\"Number\">NaN</Data></Cell></Row>");
  });

  // OpenDocument: repeats, spaces, texts and styles within their budgets,
  // a sub-table, NaN.
  const auto ods = [&](std::string name, std::string must_hold, std::string must_not_hold,
                       std::function<std::string()> bytes) {
    add(std::move(name), std::move(must_hold), std::move(must_not_hold), std::move(bytes), ".ods");
  };
  const std::string made_too_much = "come to more than 134217728 bytes";
  // A cell held costs 96 bytes and two for each character: a million
  // repeated rows of one cell come to about 103 MB, of two to 206 MB.
  ods("ods_repeats_inside", "", made_too_much, [] {
    return Ods({OdsRow(OdsText("1"), " table:number-rows-repeated=\"1048576\""), "", 0, ""});
  });
  ods("ods_repeats_over", made_too_much, "", [] {
    return Ods({OdsRow(OdsText("1") + OdsText("2"), " table:number-rows-repeated=\"1048576\""), "",
                0, ""});
  });
  // The two repeats multiply to about 17 billion cells, which at 96 + 200 bytes each would come to
  // some 5 TB from a file of a few kilobytes.
  ods("ods_repeats_of_long_text", "come to more than", "", [] {
    return Ods({OdsRow(OdsText(Letters(100), " table:number-columns-repeated=\"16384\""),
                       " table:number-rows-repeated=\"1048576\""),
                "", 0, ""});
  });
  const std::string spaces = "<text:s text:c=\"1024\"/>";
  // Each cell expands to 1,024,000 spaces, within the limit for one cell, so it is the sum that
  // counts: at 2,048,096 bytes a cell, the 66th of the 2000 rows passes 134217728.
  ods("ods_spaces_in_many_cells", made_too_much, "", [] {
    return Ods({"", OdsRow(OdsText(Repeat("<text:s text:c=\"1024\"/>", 1000))), 2000, ""});
  });
  // 1024 elements of 1024 spaces make exactly 1048576 bytes of text; the "x" in the next shape is
  // the one byte too many.
  ods("ods_cell_text_inside", "", cell_too_long, [] {
    return Ods({OdsRow(OdsText(Repeat("<text:s text:c=\"1024\"/>", 1024))), "", 0, ""});
  });
  ods("ods_cell_text_over", cell_too_long, "", [] {
    return Ods({OdsRow(OdsText(Repeat("<text:s text:c=\"1024\"/>", 1024) + "x")), "", 0, ""});
  });
  const std::string styles_too_many = "the styles come to more than 33554432 bytes";
  // This count and the 120000 below lie on either side of the limit as long as a style is reckoned
  // at 280 to 335 bytes, so longer or shorter names in OdsStyles may call for new counts.
  ods("ods_styles_inside", "", styles_too_many, [] {
    return Ods({OdsRow(OdsText("1")), "", 0, ""}, OdsStyles(100000));
  });
  ods("ods_styles_over", styles_too_many, "", [] {
    return Ods({OdsRow(OdsText("1")), "", 0, ""}, OdsStyles(120000));
  });
  ods("ods_format_for_every_number", "", "", [] {
    // A data style whose format code runs to a megabyte, and 100,000 number
    // cells under it: the code is classified once.
    const std::string style =
        "<number:number-style xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "style:name=\"N1\"><number:number number:decimal-places=\"2\"/>" +
        Repeat("<number:text>" + Letters(1000) + "</number:text>", 1000) +
        "</number:number-style><style:style style:name=\"ce1\" style:family=\"table-cell\" "
        "style:data-style-name=\"N1\"/>";
    return Ods({"",
                OdsRow("<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" "
                       "office:value=\"1.5\"/>"),
                100000, ""},
               style);
  });
  // The cell with the inner table stands between two ordinary rows.
  ods("ods_sub_table", "the cell holds a table of its own", "", [] {
    return Ods({OdsRow(OdsText("1")) +
                    OdsRow("<table:table-cell><table:table table:name=\"sub\">" +
                           OdsRow(OdsText("x")) + "</table:table></table:table-cell>") +
                    OdsRow(OdsText("3")),
                "", 0, ""});
  });
  ods("ods_nan", "the stored number NaN", "", [] {
    return Ods({OdsRow("<table:table-cell office:value-type=\"float\" office:value=\"nan\"/>"), "",
                0, ""});
  });
  return shapes;
}

}  // namespace tuvo::testing
