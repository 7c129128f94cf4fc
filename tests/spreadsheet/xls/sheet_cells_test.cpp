// The two ways of finding a cell, the row cursor (cell records in order, as
// every known writer puts them) and the index (records in any order), give
// the same cells on every fixture and corpus workbook, and on streams whose
// records were put out of order or repeated.
#include "spreadsheet/xls/sheet_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/cell_bytes_ahead.h"
#include "engine/escaped_gbk.h"
#include "spreadsheet/xls/biff_records.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/globals.h"
#include "spreadsheet/xls/little_endian.h"
#include "spreadsheet/xls/xls_workbook.h"
#include "xls_test_support.h"

namespace tuvo::testing {
namespace {

using namespace tuvo::xls;

using Bytes = std::vector<std::uint8_t>;
using Lookup = SheetCells::Lookup;

Bytes WorkbookStream(const Bytes& file) {
  const CompoundFile container(file, "test.xls");
  const CompoundFile::Stream* stream = container.FindRootStream(u"Workbook");
  if (stream == nullptr) stream = container.FindRootStream(u"Book");
  if (stream == nullptr) return {};
  return container.ReadStream(*stream);
}

// The row count, then every cell of rows 1 to 300 and columns 1 to 40 read
// in the engine's order, then two cells of earlier rows: texts and failures.
std::vector<std::string> ReadCells(const Bytes& stream, const WorkbookGlobals& globals,
                                   std::size_t bof, Lookup lookup, bool* ordered = nullptr) {
  std::vector<std::string> lines;
  try {
    SheetCells cells(stream, bof, globals.version, "test.xls", lookup);
    if (ordered != nullptr) *ordered = cells.ordered();
    const CodePage code_page(globals.code_page);
    lines.push_back("rows " + std::to_string(cells.UsedRowCount()));
    const auto read = [&](std::uint32_t row, std::uint32_t column) {
      const std::string at = std::to_string(row) + "," + std::to_string(column) + ": ";
      std::u16string text;
      try {
        cells.AppendCellText(row, column, globals, code_page, text);
        if (!text.empty()) lines.push_back(at + Utf8(text));
      } catch (const SpreadsheetError& error) {
        lines.push_back(at + error.description());
      }
    };
    for (std::uint32_t row = 0; row < 300; ++row) {
      for (std::uint32_t column = 0; column < 40; ++column) read(row, column);
    }
    read(0, 0);
    read(5, 1);
  } catch (const SpreadsheetError& error) {
    lines.push_back(error.description());
  }
  return lines;
}

// The .xls fixtures and corpus files, in name order.
std::vector<std::filesystem::path> XlsFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TUVO_XLS_FIXTURES)) {
    if (entry.path().extension() == ".xls") files.push_back(entry.path());
  }
  if (std::filesystem::is_directory(TUVO_CORPUS_DIR)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TUVO_CORPUS_DIR)) {
      if (entry.is_regular_file() && entry.path().extension() == ".xls") {
        files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SheetCells, CursorAndIndexAgreeOnEveryWorkbook) {
  const std::vector<std::filesystem::path> files = XlsFiles();
  int sheets = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    Bytes stream;
    WorkbookGlobals globals;
    try {
      const Bytes bytes = ReadBytes(file.string());
      if (!CompoundFile::HasSignature(bytes)) continue;
      stream = WorkbookStream(bytes);
      globals = ReadGlobals(stream, "test.xls");
    } catch (const SpreadsheetError&) {
      continue;  // not readable as far as its sheets; other tests say why
    }
    for (const BoundSheet& sheet : globals.sheets) {
      EXPECT_EQ(ReadCells(stream, globals, sheet.bof_offset, Lookup::kCursorWhenOrdered),
                ReadCells(stream, globals, sheet.bof_offset, Lookup::kIndex));
      ++sheets;
    }
  }
  EXPECT_GT(sheets, 8);
}

// The offsets of the LABELSST records of the active sheet.
std::vector<std::size_t> LabelRecords(const Bytes& stream, std::size_t bof) {
  std::vector<std::size_t> offsets;
  RecordReader reader(stream, bof, "test.xls");
  Record r;
  while (reader.Next(r) && r.type != record::kEof) {
    if (r.type == record::kLabelSst) offsets.push_back(r.offset);
  }
  return offsets;
}

TEST(SheetCells, RecordsOutOfOrderOrRepeatedReadAsTheIndexSays) {
  const Bytes stream = WorkbookStream(ReadBytes(FixturePath("strings.xls")));
  const WorkbookGlobals globals = ReadGlobals(stream, "test.xls");
  const std::size_t bof = globals.sheets.at(globals.active_tab).bof_offset;
  bool ordered = false;
  const auto original = ReadCells(stream, globals, bof, Lookup::kCursorWhenOrdered, &ordered);
  EXPECT_TRUE(ordered);
  const auto labels = LabelRecords(stream, bof);
  ASSERT_GE(labels.size(), 20u);

  // Two cell records of different rows swapped: the same cells, found
  // through the index.
  Bytes swapped = stream;
  const std::size_t a = labels[3];
  const std::size_t b = labels[15];
  ASSERT_NE(ReadU16(&stream[a + 4]), ReadU16(&stream[b + 4]));
  std::swap_ranges(swapped.begin() + a, swapped.begin() + a + 14, swapped.begin() + b);
  EXPECT_EQ(ReadCells(swapped, globals, bof, Lookup::kCursorWhenOrdered, &ordered), original);
  EXPECT_FALSE(ordered);

  // A record repeating the cell of the one before it (still in order): the
  // later one counts, through the cursor as through the index.
  const Bytes invoices = WorkbookStream(ReadBytes(FixturePath("vat-invoices.xls")));
  const WorkbookGlobals invoice_globals = ReadGlobals(invoices, "test.xls");
  const std::size_t invoice_bof = invoice_globals.sheets.at(invoice_globals.active_tab).bof_offset;
  const auto before = ReadCells(invoices, invoice_globals, invoice_bof, Lookup::kIndex);
  Bytes repeated = invoices;
  std::size_t second = 0;
  RecordReader reader(invoices, invoice_bof, "test.xls");
  Record r;
  std::size_t previous_end = 0;  // the end of the last single-cell record
  std::size_t previous = 0;
  while (second == 0 && reader.Next(r) && r.type != record::kEof) {
    const bool single_cell = r.type == record::kLabelSst || r.type == record::kNumber ||
                             r.type == record::kRk || r.type == record::kLabel;
    if (single_cell && r.offset == previous_end && previous != 0) {
      second = r.offset;
    } else if (single_cell) {
      previous = r.offset;
      previous_end = r.offset + 4 + r.data.size();
    }
  }
  ASSERT_NE(second, 0u) << "no two single-cell records one after the other";
  std::copy_n(invoices.begin() + previous + 4, 4, repeated.begin() + second + 4);  // row, column
  const auto cursor =
      ReadCells(repeated, invoice_globals, invoice_bof, Lookup::kCursorWhenOrdered, &ordered);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(cursor, ReadCells(repeated, invoice_globals, invoice_bof, Lookup::kIndex));
  EXPECT_NE(cursor, before);
}

// The cells' output bytes the conversion makes ahead on a thread
// (engine/cell_bytes_ahead.h), reading this reader, are the escaped GBK of
// the text read directly, and fail alike, forwards, backwards and mixed with
// text reads, on every fixture and corpus workbook.
TEST(SheetCells, OutputTextMadeAheadIsTheEscapedTextOfEveryCell) {
  const std::vector<std::filesystem::path> files = XlsFiles();
  int read = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const Bytes bytes = ReadBytes(file.string());
    std::unique_ptr<Worksheet> direct;
    std::unique_ptr<Worksheet> ahead;
    std::unique_ptr<Workbook> direct_book;
    std::unique_ptr<Workbook> ahead_book;
    try {
      direct_book = OpenXlsWorkbookFromBytes(bytes, "test.xls");
      ahead_book = OpenXlsWorkbookFromBytes(bytes, "test.xls");
      direct = direct_book->ActiveSheet();
      ahead = ahead_book->ActiveSheet();
    } catch (const SpreadsheetError&) {
      continue;  // other tests say why
    }
    const auto expected = [&](std::int32_t row, std::int32_t column) {
      std::u16string text;
      try {
        direct->ReadCellText(row, column, text);
      } catch (const SpreadsheetError& error) {
        return error.description();
      }
      std::string out;
      AppendEscapedGbk(text, out);
      return out;
    };
    const std::int32_t rows = std::min(direct->UsedRangeRowCount(), 3000);
    CellBytesAhead made(*ahead, 1, rows + 2, 24);
    const auto got = [&](std::int32_t row, std::int32_t column) {
      std::string out = "left over";
      try {
        made.Read(row, column, out);
      } catch (const SpreadsheetError& error) {
        return error.description();
      }
      return out;
    };
    for (std::int32_t row = 1; row <= rows + 2; ++row) {
      for (std::int32_t column = 1; column <= 24; ++column) {
        ASSERT_EQ(got(row, column), expected(row, column)) << row << "," << column;
      }
    }
    std::u16string text;
    for (const std::int32_t row : {rows, 3, 1, 2}) {
      EXPECT_EQ(got(row, 1), expected(row, 1)) << row;
      made.Stop();  // the sheet is read here meanwhile
      try {
        ahead->ReadCellText(row + 1, 3, text);
      } catch (const SpreadsheetError&) {
      }
      EXPECT_EQ(got(row + 1, 2), expected(row + 1, 2)) << row + 1;
    }
    ++read;
  }
  EXPECT_GE(read, 8);  // the eight fixtures, and the corpus when present
}

}  // namespace
}  // namespace tuvo::testing
