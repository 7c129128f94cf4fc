#include "spreadsheet/xls/sheet_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/little_endian.h"

namespace tuvo::xls {
namespace {

constexpr std::uint16_t kDefaultCellXf = 15;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kBofChart = 0x0020;
constexpr std::uint16_t kBofMacroSheet = 0x0040;
constexpr std::uint8_t kRowGhostDirty = 0x80;  // ROW: the row has a format of its own
constexpr std::uint8_t kWsBoolDialog = 0x10;   // WsBool: a dialog sheet
// The most cells an index of records out of order holds (8 bytes each, 128
// MiB): a million rows of sixteen cells. Writers put the records in order;
// the index is only for those that do not, and is bounded as the .xlsx
// reader's memory for the same rows is.
constexpr std::uint64_t kMaxIndexedCells = 16u << 20;

std::string Hex16(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// The smallest data size of each cell record.
std::size_t MinimumSize(std::uint16_t type) {
  // Covers the fixed fields read later without a check: NUMBER needs 14 bytes for row, column and
  // XF (6) and a double (8). Types not listed give 0 and so pass with any size; code that reads
  // them must check for itself.
  switch (type) {
    case record::kLabelSst:
      return 10;
    case record::kLabel:
    case record::kRString:
      return 8;
    case record::kNumber:
      return 14;
    case record::kRk:
      return 10;
    case record::kBoolErr:
      return 8;
    case record::kFormula:
      return 20;
    case record::kBlank:
      return 6;
    case record::kMulRk:
      return 12;
    case record::kMulBlank:
      return 8;
    case record::kRow:
      return 16;
    default:
      return 0;
  }
}

// Whether a record of `type` holds the value of one cell or more (and not
// only a format, as BLANK and MULBLANK do).
bool HoldsValues(std::uint16_t type) {
  switch (type) {
    case record::kLabelSst:
    case record::kLabel:
    case record::kRString:
    case record::kNumber:
    case record::kRk:
    case record::kBoolErr:
    case record::kFormula:
    case record::kMulRk:
      return true;
    default:
      return false;
  }
}

// An RK packs a number into 32 bits: bit 1 picks a signed 30-bit integer over the top half of a
// double, bit 0 divides by 100. 0x0000C0E7 has both bits set: 49383 >> 2 is 12345, giving 123.45.
// 0x3FF00000 has neither and becomes the double 0x3FF0000000000000, which is 1.
double RkValue(std::uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value / 100 : value;
}

const char* ErrorName(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    case 0x2B:
      return "#GETTING_DATA";
    default:
      return nullptr;
  }
}

std::string ErrorText(std::uint8_t code) {
  const char* name = ErrorName(code);
  return name != nullptr ? name : "code " + Hex16(code);
}

}  // namespace

SheetCells::SheetCells(std::span<const std::uint8_t> stream, std::size_t bof_offset,
                       BiffVersion version, std::string where, Lookup lookup)
    : stream_(stream), bof_offset_(bof_offset), version_(version), where_(std::move(where)) {
  Walk(false);
  if (lookup == Lookup::kIndex) ordered_ = false;
  if (!ordered_ && cell_count_ > kMaxIndexedCells) {
    reading::Fail(SpreadsheetFailure::kTooLarge,
                  where_ + ": the cell records are out of order and hold " +
                      std::to_string(cell_count_) + " cells, more than the " +
                      std::to_string(kMaxIndexedCells) + " this reader puts in order");
  }
  if (!ordered_) Walk(true);
  next_record_ = first_record_;
}

// The key sorts by row, then column: row 2, column 3 gives 0x00020003. Both must fit in 16 bits,
// or the column would spill into the row.
void SheetCells::Add(std::uint32_t row, std::uint32_t column, std::size_t offset) {
  cells_.push_back(Cell{row << 16 | column, static_cast<std::uint32_t>(offset)});
}

void SheetCells::Use(std::uint32_t row, std::uint32_t first, std::uint32_t last) {
  used_.AddCells(static_cast<std::int32_t>(row + 1), static_cast<std::int32_t>(first + 1),
                 static_cast<std::int32_t>(row + 1), static_cast<std::int32_t>(last + 1));
}

void SheetCells::Walk(bool index) {
  if (bof_offset_ >= stream_.size()) {
    reading::Fail(SpreadsheetFailure::kCorrupt, where_ + ": the sheet is said to start at offset " +
                                                    std::to_string(bof_offset_) +
                                                    ", beyond the end of the workbook stream (" +
                                                    std::to_string(stream_.size()) + " bytes)");
  }
  RecordReader reader(stream_, bof_offset_, where_);
  Record r;
  if (!reader.Next(r) || r.type != record::kBof || r.data.size() < 4) {
    reading::Fail(SpreadsheetFailure::kCorrupt,
                  where_ + ": no BOF record at offset " + std::to_string(bof_offset_) +
                      ", where the workbook's sheet list says the sheet begins");
  }
  const std::uint16_t substream = ReadU16(r.data.data() + 2);
  if (substream == kBofChart || substream == kBofMacroSheet) {
    reading::Fail(SpreadsheetFailure::kNotAWorksheet,
                  where_ + " is a " + (substream == kBofChart ? "chart" : "macro") +
                      " sheet, not a worksheet");
  }
  if (substream != kBofWorksheet) {
    reading::Fail(SpreadsheetFailure::kNotAWorksheet,
                  where_ + " is not a worksheet (its BOF record names substream type " +
                      Hex16(substream) + ")");
  }

  first_record_ = r.offset + 4 + r.data.size();
  used_ = UsedRange{};
  // The first walk counts the cells; the index then takes room for them at
  // once, so it is never regrown and copied.
  if (index) cells_.reserve(static_cast<std::size_t>(cell_count_));
  cell_count_ = 0;
  std::int64_t previous_key = -1;  // of the last cell record, to see that they come in order
  const auto take = [&](std::uint32_t row, std::uint32_t first, std::uint32_t last,
                        std::size_t offset) {
    if (static_cast<std::int64_t>(row << 16 | first) < previous_key) ordered_ = false;
    previous_key = row << 16 | last;
    cell_count_ += last - first + 1;
    if (index) {
      for (std::uint32_t column = first; column <= last; ++column) Add(row, column, offset);
    }
    Use(row, first, last);
  };
  int depth = 1;  // charts embedded in the sheet are nested BOF..EOF blocks
  while (depth > 0 && reader.Next(r)) {
    if (r.type == record::kBof) {
      ++depth;
      continue;
    }
    if (r.type == record::kEof) {
      --depth;
      continue;
    }
    if (depth != 1) continue;
    const std::size_t minimum = MinimumSize(r.type);
    if (r.data.size() < minimum) {
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    where_ + ": cell record " + Hex16(r.type) + " at offset " +
                        std::to_string(r.offset) + " of the workbook stream holds " +
                        std::to_string(r.data.size()) + " bytes, expected at least " +
                        std::to_string(minimum));
    }
    const std::uint8_t* d = r.data.data();
    switch (r.type) {
      case record::kLabelSst:
      case record::kLabel:
      case record::kRString:
      case record::kNumber:
      case record::kRk:
      case record::kBoolErr:
      case record::kFormula:
        take(ReadU16(d), ReadU16(d + 2), ReadU16(d + 2), r.offset);
        break;
      case record::kMulRk: {
        const std::uint32_t first = ReadU16(d + 2);
        const std::size_t count = (r.data.size() - 6) / 6;
        if (count == 0) {
          used_.AddFormattedRow(ReadU16(d) + 1);
          break;
        }
        const auto last =
            static_cast<std::uint32_t>(std::min<std::size_t>(first + count - 1, 0xFFFF));
        take(ReadU16(d), first, last, r.offset);
        break;
      }
      case record::kBlank:
        used_.AddCell(ReadU16(d) + 1, ReadU16(d + 2) + 1, false, ReadU16(d + 4) != kDefaultCellXf);
        break;
      case record::kMulBlank: {
        const std::size_t count = (r.data.size() - 6) / 2;
        for (std::size_t i = 0; i < count; ++i) {
          used_.AddCell(ReadU16(d) + 1, ReadU16(d + 2) + static_cast<std::int32_t>(i) + 1, false,
                        ReadU16(d + 4 + 2 * i) != kDefaultCellXf);
        }
        break;
      }
      case record::kRow:
        if (d[12] & kRowGhostDirty) used_.AddFormattedRow(ReadU16(d) + 1);
        break;
      case record::kWsBool:
        if (!r.data.empty() && (d[0] & kWsBoolDialog)) {
          reading::Fail(SpreadsheetFailure::kNotAWorksheet,
                        where_ + " is a dialog sheet, not a worksheet");
        }
        break;
      default:
        break;
    }
  }

  if (!index) return;
  // Records out of order: sorted, in place. Of two records for one cell the
  // later one (at the larger offset) counts.
  const auto by_key = [](const Cell& a, const Cell& b) {
    return a.key < b.key || (a.key == b.key && a.offset < b.offset);
  };
  if (!std::is_sorted(cells_.begin(), cells_.end(), by_key))
    std::sort(cells_.begin(), cells_.end(), by_key);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (i + 1 < cells_.size() && cells_[i + 1].key == cells_[i].key) continue;
    cells_[kept++] = cells_[i];
  }
  cells_.resize(kept);
}

std::int32_t SheetCells::UsedRowCount() const { return used_.RowCount(); }

std::size_t SheetCells::Find(std::uint32_t row, std::uint32_t column) {
  const std::vector<Cell>* cells = &cells_;
  std::uint32_t key = row << 16 | column;
  std::size_t* cursor = &cursor_;
  if (ordered_) {
    if (row_ != static_cast<std::int64_t>(row)) CollectRow(row);
    cells = &row_cells_;
    key = column;
    cursor = &row_cursor_;
  }
  // The first cell at or after `key`: a few steps on from the last lookup
  // when every cell before it lies before `key` (cells are read row by row,
  // column by column, empty ones too), else a binary search.
  std::size_t index = std::min(*cursor, cells->size());
  bool hinted = index == 0 || (*cells)[index - 1].key < key;
  for (int step = 0; hinted && index < cells->size() && (*cells)[index].key < key;
       ++step, ++index) {
    if (step == 8) hinted = false;
  }
  if (!hinted) {
    index = static_cast<std::size_t>(
        std::lower_bound(cells->begin(), cells->end(), key,
                         [](const Cell& c, std::uint32_t k) { return c.key < k; }) -
        cells->begin());
  }
  *cursor = index;
  if (index == cells->size() || (*cells)[index].key != key) return SIZE_MAX;
  return (*cells)[index].offset;
}

void SheetCells::CollectRow(std::uint32_t row) {
  if (row_ > static_cast<std::int64_t>(row)) {
    next_record_ = first_record_;  // an earlier row: from the top again
    next_depth_ = 1;
  }
  row_ = row;
  row_cells_.clear();
  row_cursor_ = 0;
  // The records were checked when the sheet was walked; the cursor stops at
  // the first cell record of a later row and goes on from there next time.
  RecordReader reader(stream_, next_record_, where_);
  Record r;
  int depth = next_depth_;
  // Comparing with the last entry alone is enough, because in an ordered sheet a repeated column
  // can only follow directly.
  const auto add = [&](std::uint32_t column, std::size_t offset) {
    if (!row_cells_.empty() && row_cells_.back().key == column) {
      row_cells_.back().offset = static_cast<std::uint32_t>(offset);  // the later record counts
    } else {
      row_cells_.push_back(Cell{column, static_cast<std::uint32_t>(offset)});
    }
  };
  while (reader.Next(r)) {
    if (r.type == record::kBof) {
      ++depth;
      continue;
    }
    if (r.type == record::kEof) {
      if (--depth == 0) break;
      continue;
    }
    if (depth != 1 || !HoldsValues(r.type)) continue;
    const std::uint8_t* d = r.data.data();
    const std::uint32_t record_row = ReadU16(d);
    if (record_row < row) continue;
    // The later row's record is left for the next call to begin with; a call for an empty row in
    // between returns at once with no cells.
    if (record_row > row) {
      next_record_ = r.offset;
      next_depth_ = depth;
      return;
    }
    const std::uint32_t first = ReadU16(d + 2);
    if (r.type != record::kMulRk) {
      add(first, r.offset);
      continue;
    }
    const std::size_t count = (r.data.size() - 6) / 6;
    for (std::size_t i = 0; i < count && first + i <= 0xFFFF; ++i) {
      add(static_cast<std::uint32_t>(first + i), r.offset);
    }
  }
  // The end of the sheet: the cursor stays there.
  next_record_ = depth == 0 ? r.offset : stream_.size();
  // With the cursor on the sheet's EOF, depth 1 makes the next call meet that EOF, fall to 0 and
  // stop, instead of reading on into whatever follows the sheet.
  next_depth_ = 1;
}

bool SheetCells::HoldsNumber(std::uint32_t row, std::uint32_t column) {
  // Larger values would wrap in the packed key: row 0x10000 shifted left by 16 becomes 0 and would
  // find row 0.
  if (row > 0xFFFF || column > 0xFFFF) return false;
  const std::size_t offset = Find(row, column);
  if (offset == SIZE_MAX) return false;
  const std::uint16_t type = ReadU16(stream_.data() + offset);
  if (type == record::kNumber || type == record::kRk || type == record::kMulRk) return true;
  if (type != record::kFormula || ReadU16(stream_.data() + offset + 2) < 14) return false;
  // The last two bytes of a formula's 8-byte result, after 4 bytes of record header: 0xFFFF there
  // marks a result that is not a number.
  return ReadU16(stream_.data() + offset + 4 + 12) != 0xFFFF;
}

void SheetCells::AppendCellText(std::uint32_t row, std::uint32_t column,
                                const WorkbookGlobals& globals, const CodePage& code_page,
                                std::u16string& out) {
  if (row > 0xFFFF || column > 0xFFFF) return;
  const std::size_t offset = Find(row, column);
  if (offset == SIZE_MAX) return;
  const std::uint16_t type = ReadU16(stream_.data() + offset);
  const std::span<const std::uint8_t> data =
      stream_.subspan(offset + 4, ReadU16(stream_.data() + offset + 2));
  const std::uint8_t* d = data.data();
  // The cell's name for descriptions, built only when one is needed.
  const auto cell = [&] {
    return reading::CellPlace(where_, static_cast<std::int32_t>(row) + 1,
                              static_cast<std::int32_t>(column) + 1);
  };
  const auto number_kind = [&](std::uint16_t xf) {
    return xf < globals.xf_number_kinds.size() ? globals.xf_number_kinds[xf]
                                               : cell_text::NumberFormatKind::kNumber;
  };
  const auto append_number = [&](double value, std::uint16_t xf) {
    // As in the .xlsx reader: a cell holds finite numbers only (the cell's
    // name made only for one that is not).
    if (!std::isfinite(value)) reading::FailUnlessFinite(value, cell());
    cell_text::AppendNumericCellText(value, number_kind(xf), globals.date1904, out);
  };
  // A string after its 2-byte character count at `at` in `record_data`, in
  // the record and any CONTINUE records after it.
  const auto append_string = [&](std::span<const std::uint8_t> record_data, std::size_t at,
                                 ContinuedData* continued) {
    if (version_ == BiffVersion::kBiff8) {
      if (continued != nullptr) {
        const std::uint16_t count = continued->U16();
        ReadUnicodeStringBody(*continued, count, out);
        return;
      }
      ContinuedData text({record_data.subspan(at)}, cell() + ": the cell's text");
      const std::uint16_t count = text.U16();
      ReadUnicodeStringBody(text, count, out);
      return;
    }
    // BIFF5: a character count, then the characters in the code page. A
    // STRING record is never continued in BIFF5.
    const std::span<const std::uint8_t> field = record_data.subspan(at);
    if (field.size() < 2) {
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    cell() + ": the cell's text is missing from its record");
    }
    const std::uint16_t count = ReadU16(field.data());
    const std::size_t bytes = code_page.ByteCount(field.subspan(2), count);
    if (bytes == SIZE_MAX) {
      reading::Fail(SpreadsheetFailure::kCorrupt, cell() + ": the cell's text claims " +
                                                      std::to_string(count) +
                                                      " characters, but its record holds only " +
                                                      std::to_string(field.size() - 2) + " bytes");
    }
    code_page.Append(field.subspan(2, bytes), out);
  };

  switch (type) {
    case record::kLabelSst: {
      const std::uint32_t string_index = ReadU32(d + 6);
      if (string_index >= globals.strings.size()) {
        reading::Fail(SpreadsheetFailure::kCorrupt, cell() + ": the cell refers to shared string " +
                                                        std::to_string(string_index) +
                                                        ", but the shared string table holds " +
                                                        std::to_string(globals.strings.size()));
      }
      out.append(globals.strings.at(string_index));
      return;
    }
    case record::kLabel:
    case record::kRString:
      append_string(data, 6, nullptr);
      return;
    case record::kNumber:
      append_number(ReadDouble(d + 6), ReadU16(d + 4));
      return;
    case record::kRk:
      append_number(RkValue(ReadU32(d + 6)), ReadU16(d + 4));
      return;
    case record::kMulRk: {
      const std::size_t slot = column - ReadU16(d + 2);
      const std::uint8_t* entry = d + 4 + 6 * slot;
      append_number(RkValue(ReadU32(entry + 2)), ReadU16(entry));
      return;
    }
    case record::kBoolErr:
      if (d[7] != 0) {
        reading::Fail(
            SpreadsheetFailure::kCellValue,
            cell() + ": the cell holds the error value " + ErrorText(d[6]) + ", which has no text",
            FileFinding::kNone, ErrorText(d[6]));
      }
      cell_text::AppendBooleanText(d[6] != 0, out);
      return;
    case record::kFormula:
      break;
    default:
      return;
  }

  // A formula: its cached result, by the result type in the value field.
  if (ReadU16(d + 12) != 0xFFFF) {
    append_number(ReadDouble(d + 6), ReadU16(d + 4));
    return;
  }
  switch (d[6]) {
    case 0: {  // text, held in the STRING record that follows
      RecordReader reader(stream_, offset + 4 + data.size(), where_);
      Record r;
      while (reader.Next(r)) {
        if (r.type == record::kSharedFormula || r.type == record::kArray ||
            r.type == record::kTable)
          continue;
        if (r.type != record::kString) break;
        ContinuedData text =
            ContinuedData::Collect(r, reader, cell() + ": the text result of the cell's formula");
        append_string(r.data, 0, &text);
        return;
      }
      reading::Fail(
          SpreadsheetFailure::kCellValue,
          cell() + ": the cell's formula has a text result, but no STRING record holds it");
    }
    case 1:
      cell_text::AppendBooleanText(d[8] != 0, out);
      return;
    case 2:
      reading::Fail(SpreadsheetFailure::kCellValue,
                    cell() + ": the cell's formula gives the error value " + ErrorText(d[8]) +
                        ", which has no text",
                    FileFinding::kNone, ErrorText(d[8]));
    case 3:  // an empty string
      return;
    default:
      reading::Fail(SpreadsheetFailure::kCellValue,
                    cell() + ": the cell's formula has a stored result of unknown type " +
                        std::to_string(d[6]));
  }
}

}  // namespace tuvo::xls
