#include "spreadsheet/xls/globals.h"

#include <cstdio>
#include <map>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xls/little_endian.h"
#include "spreadsheet/xls/text_encoding.h"

namespace tuvo::xls {
namespace {

constexpr std::uint16_t kBofGlobals = 0x0005;
constexpr std::uint16_t kBofWorkspace = 0x0100;

std::string Hex16(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

[[noreturn]] void Corrupt(const std::string& where, const Record& r, const std::string& cause) {
  reading::Fail(SpreadsheetFailure::kCorrupt, where + ": record " + Hex16(r.type) + " at offset " +
                                                  std::to_string(r.offset) + " " + cause);
}

// Called before fixed offsets are read: ReadU16 and ReadU32 check nothing themselves, so `size`
// must cover the highest byte the caller touches.
void RequireSize(const std::string& where, const Record& r, std::size_t size, const char* name) {
  if (r.data.size() < size) {
    Corrupt(where, r,
            std::string("(") + name + ") holds " + std::to_string(r.data.size()) +
                " bytes, expected at least " + std::to_string(size));
  }
}

}  // namespace

BiffVersion BiffVersionOf(const Record& bof, const std::string& where) {
  // BIFF2 to BIFF4 are told by the record type alone; BIFF5 and BIFF8 share one type and differ in
  // the version field of the data.
  if (bof.type == record::kBof2 || bof.type == record::kBof3 || bof.type == record::kBof4) {
    const char* name = bof.type == record::kBof2   ? "2.x (BIFF2)"
                       : bof.type == record::kBof3 ? "3.0 (BIFF3)"
                                                   : "4.0 (BIFF4)";
    reading::Fail(SpreadsheetFailure::kUnsupported,
                  where + ": an Excel " + std::string(name) +
                      " file; only Excel 5.0 and later workbooks (BIFF5, BIFF8) can be read");
  }
  // Four bytes are required though only two are read here: ReadGlobals takes the substream type
  // from bytes 2 and 3 without another check.
  if (bof.type != record::kBof || bof.data.size() < 4) {
    reading::Fail(SpreadsheetFailure::kCorrupt, where + ": expected a BOF record at offset " +
                                                    std::to_string(bof.offset) + ", found record " +
                                                    Hex16(bof.type) + " of " +
                                                    std::to_string(bof.data.size()) + " bytes");
  }
  const std::uint16_t version = ReadU16(bof.data.data());
  if (version == 0x0600) return BiffVersion::kBiff8;
  if (version == 0x0500) return BiffVersion::kBiff5;
  reading::Fail(SpreadsheetFailure::kUnsupported,
                where + ": BIFF version " + Hex16(version) +
                    " is not one this reader knows (expected 0x0500 for Excel 5.0/95 or "
                    "0x0600 for Excel 97-2003)");
}

WorkbookGlobals ReadGlobals(std::span<const std::uint8_t> stream, const std::string& file) {
  const std::string where = file + ": the workbook stream";
  WorkbookGlobals g;

  // First pass: the version, encryption and the code page, which the
  // strings of later records depend on.
  {
    RecordReader reader(stream, 0, where);
    Record r;
    if (!reader.Next(r)) {
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    where + " is empty (" + std::to_string(stream.size()) + " bytes)");
    }
    g.version = BiffVersionOf(r, where);
    const std::uint16_t substream = ReadU16(r.data.data() + 2);
    if (substream == kBofWorkspace) {
      reading::Fail(SpreadsheetFailure::kUnsupported,
                    file + ": an Excel workspace file, which lists workbooks but holds no sheets");
    }
    if (substream != kBofGlobals) {
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    where + " begins with a BOF record of substream type " + Hex16(substream) +
                        ", expected the workbook globals (0x0005)");
    }
    // Defaults for a file without a CODEPAGE record; one found below replaces them, and the last
    // one counts.
    g.code_page = g.version == BiffVersion::kBiff8 ? 1200 : 1252;
    while (reader.Next(r) && r.type != record::kEof) {
      if (r.type == record::kFilePass) {
        reading::Fail(
            SpreadsheetFailure::kEncrypted,
            file +
                ": the workbook is encrypted (protected by a password to open); it cannot be "
                "read without the password");
      }
      if (r.type == record::kCodePage && r.data.size() >= 2) g.code_page = ReadU16(r.data.data());
    }
  }
  const CodePage code_page(g.code_page);
  // BIFF8 passes even with an unknown code page, since its strings go through
  // ReadUnicodeStringBody and not through `code_page`.
  if (g.version == BiffVersion::kBiff5 && !code_page.Supported()) {
    reading::Fail(SpreadsheetFailure::kUnsupported,
                  file + ": the workbook's text is in code page " + std::to_string(g.code_page) +
                      ", which this system cannot convert");
  }

  std::map<std::uint16_t, std::string> format_codes;  // FORMAT index -> code (UTF-8)
  std::vector<std::uint16_t> xf_formats;              // XF index -> FORMAT index
  bool have_window = false;
  RecordReader reader(stream, 0, where);
  Record r;
  reader.Next(r);  // the BOF
  while (reader.Next(r) && r.type != record::kEof) {
    switch (r.type) {
      case record::kBoundSheet: {
        // Seven fixed bytes: the BOF offset in 0 to 3, the kind in 5 and the name's character
        // count in 6; the name starts at 7.
        RequireSize(where, r, 7, "BoundSheet8");
        // Tested before the push, so exactly kMaxSheets are accepted and one more raises.
        if (g.sheets.size() == kMaxSheets) {
          reading::Fail(SpreadsheetFailure::kTooLarge, where + ": the workbook lists more than " +
                                                           std::to_string(kMaxSheets) + " sheets");
        }
        BoundSheet sheet;
        sheet.bof_offset = ReadU32(r.data.data());
        sheet.kind = r.data[5];
        const std::uint8_t count = r.data[6];
        if (g.version == BiffVersion::kBiff8) {
          ContinuedData name({r.data.subspan(7)},
                             where + ": the name of sheet " + std::to_string(g.sheets.size() + 1));
          ReadUnicodeStringBody(name, count, sheet.name);
        } else {
          code_page.AppendChars(r.data.subspan(7), count, sheet.name);
        }
        g.sheets.push_back(std::move(sheet));
        break;
      }
      case record::kWindow1:
        // Only the first window record that is long enough counts; 12 bytes cover the field at 10
        // and 11.
        if (!have_window && r.data.size() >= 12) {
          g.active_tab = ReadU16(r.data.data() + 10);
          have_window = true;
        }
        break;
      case record::kDateMode:
        if (r.data.size() >= 2) g.date1904 = ReadU16(r.data.data()) != 0;
        break;
      case record::kFormat: {
        // A FORMAT record too short for its string is taken as far as it goes:
        // Excel opens such files, and only cells that use it could differ.
        if (r.data.size() < 3) break;
        // BIFF8 has a 2-byte count at 2 and text from 4; BIFF5 has a 1-byte count at 2 and text
        // from 3.
        const std::uint16_t index = ReadU16(r.data.data());
        std::u16string code;
        if (g.version == BiffVersion::kBiff8) {
          if (r.data.size() < 5) break;
          ContinuedData text({r.data.subspan(4)}, where);
          try {
            ReadUnicodeStringBody(text, ReadU16(r.data.data() + 2), code);
          } catch (const SpreadsheetError&) {
          }
        } else {
          code_page.AppendChars(r.data.subspan(3), r.data[2], code);
        }
        // A later FORMAT with the same index replaces the earlier code.
        format_codes[index] = Utf8(code);
        break;
      }
      case record::kXf:
        // The XF index is the record's position, so a short record raises instead of being
        // skipped: a gap would give the XFs after it their neighbour's format.
        RequireSize(where, r, 4, "XF");
        xf_formats.push_back(ReadU16(r.data.data() + 2));
        break;
      case record::kSst:
        // The table's CONTINUE records are read through this same `reader`, so the loop resumes
        // after what Read has consumed.
        if (g.version == BiffVersion::kBiff8) g.strings.Read(r, reader, file);
        break;
      default:
        break;
    }
  }

  g.xf_number_kinds.reserve(xf_formats.size());
  std::map<std::uint16_t, cell_text::NumberFormatKind> kinds;
  for (const std::uint16_t format : xf_formats) {
    // Each distinct format is classified once: XFs with formats 14, 0, 14 take two calls and yield
    // three entries. A format with no FORMAT record is passed with an empty code, leaving only its
    // index to go by.
    auto found = kinds.find(format);
    if (found == kinds.end()) {
      const auto code = format_codes.find(format);
      const auto kind = cell_text::ClassifyNumberFormat(
          format, code == format_codes.end() ? std::string_view() : std::string_view(code->second));
      found = kinds.emplace(format, kind).first;
    }
    g.xf_number_kinds.push_back(found->second);
  }
  return g;
}

}  // namespace tuvo::xls
