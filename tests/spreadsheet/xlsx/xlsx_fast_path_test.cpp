// The fast path (the reader's own inflater and XML scanner) against the
// reference path (libzip and expat): on every workbook, sound, unusual or
// damaged, both give the same row count, used range, cell texts and failure
// descriptions, read in the engine's order and out of it. Workbooks as
// libxlsxwriter writes them are read by the fast path alone; what it does not
// accept is read again on the reference path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/cell_bytes_ahead.h"
#include "engine/escaped_gbk.h"
#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"
#include "support/workbook_writer.h"
#include "support/zip_rewrite.h"
#include "threads/thread_policy.h"

namespace tuvo {
namespace {

using testing::ScratchDir;
using testing::WorkbookWriter;
using xlsx::ReadPath;

constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";
constexpr const char* kStringsPart = "xl/sharedStrings.xml";

std::string Describe(const SpreadsheetError& error) {
  return "failure " + std::to_string(static_cast<int>(error.code())) + ": " + error.description();
}

// Everything a reader says about a workbook, one line per step: the row
// count, the used range, then every cell of the used range (at most 300 rows
// and 40 columns) in row order, then a step back to the first row, which
// starts the sheet again. `count_first` false reads cells before counting.
std::vector<std::string> ReadAll(const std::string& path, ReadPath read_path, bool count_first,
                                 const zip::PackageLimits& limits = {}) {
  std::vector<std::string> lines;
  try {
    auto book = xlsx::OpenXlsxWorkbook(path, limits, read_path);
    auto sheet = book->ActiveSheet();
    auto read_cell = [&](std::int32_t row, std::int32_t column) {
      std::u16string text;
      try {
        sheet->ReadCellText(row, column, text);
        if (!text.empty()) {
          lines.push_back(std::to_string(row) + "," + std::to_string(column) + ": " +
                          testing::ToUtf8(text));
        }
      } catch (const SpreadsheetError& error) {
        lines.push_back(std::to_string(row) + "," + std::to_string(column) + ": " +
                        Describe(error));
      }
    };
    if (!count_first) read_cell(2, 1);
    lines.push_back("rows " + std::to_string(sheet->UsedRangeRowCount()));
    const auto range = xlsx::UsedRangeOf(*sheet);
    lines.push_back("range " + std::to_string(range->first_row) + " " +
                    std::to_string(range->last_row) + " " + std::to_string(range->first_column) +
                    " " + std::to_string(range->last_column));
    for (std::int32_t row = 1; row <= std::min(range->last_row, 300); ++row) {
      for (std::int32_t column = 1; column <= std::min(std::max(range->last_column, 1), 40);
           ++column) {
        read_cell(row, column);
      }
    }
    read_cell(1, 1);
    book->Close();
  } catch (const SpreadsheetError& error) {
    lines.push_back(Describe(error));
  }
  return lines;
}

// Compares the two paths on `path`; returns how many parts the fast path
// handed to the reference path.
std::uint64_t ExpectSameReading(const std::string& path) {
  const std::uint64_t before = xlsx::ReferenceRereads();
  for (const bool count_first : {true, false}) {
    SCOPED_TRACE(count_first ? "counted first" : "a cell read first");
    const auto reference = ReadAll(path, ReadPath::kReference, count_first);
    EXPECT_EQ(ReadAll(path, ReadPath::kFast, count_first), reference);
    // The rows kept while counting, nearly all in their temporary file.
    zip::PackageLimits little_memory;
    little_memory.kept_rows_memory_bytes = 1000;
    EXPECT_EQ(ReadAll(path, ReadPath::kFast, count_first, little_memory), reference);
  }
  return xlsx::ReferenceRereads() - before;
}

// A sheet with every kind of cell value, and, below it, enough rows that the
// sheet part is inflated on a thread of its own (over 4 MB of XML).
// `unique_strings`: every filler string differs, so that the shared strings
// part grows with the sheet.
void WriteVaried(const std::string& path, bool inline_strings, std::int32_t filler_rows,
                 bool unique_strings = false) {
  WorkbookWriter::Options options;
  options.inline_strings = inline_strings;
  WorkbookWriter writer(path, options);
  lxw_worksheet* sheet = writer.AddSheet("Data");
  lxw_format* date = writer.NumberFormat("yyyy/m/d h:mm");
  lxw_format* money = writer.NumberFormat("\"¥\"#,##0.00");
  worksheet_write_string(sheet, 0, 0, "增值税发票数据", nullptr);
  worksheet_write_string(sheet, 1, 0, " spaced\r\nline _x000D_ & <tag> \"q\" 'a' ", nullptr);
  worksheet_write_number(sheet, 1, 1, 0.1 + 0.2, nullptr);
  worksheet_write_number(sheet, 1, 2, 42370.5, date);
  worksheet_write_number(sheet, 1, 3, 1234.56789, money);
  worksheet_write_boolean(sheet, 1, 4, 1, nullptr);
  worksheet_write_formula_num(sheet, 1, 5, "=B2*2", nullptr, 0.6);
  worksheet_write_formula_str(sheet, 1, 6, "=A1", nullptr, " result ");
  worksheet_write_formula(sheet, 1, 7, "=NA()", nullptr);
  lxw_rich_string_tuple bold = {writer.Bold(), const_cast<char*>("bold ")};
  lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("plain")};
  lxw_rich_string_tuple* runs[] = {&bold, &plain, nullptr};
  worksheet_write_rich_string(sheet, 2, 0, runs, nullptr);
  worksheet_write_number(sheet, 2, 2, 1e16, nullptr);
  worksheet_set_row(sheet, 4, LXW_DEF_ROW_HEIGHT, writer.Bold());
  for (std::int32_t row = 6; row < 6 + filler_rows; ++row) {
    for (lxw_col_t column = 0; column < 16; ++column) {
      if ((row + column) % 5 == 0) continue;
      if (column % 3 == 0) {
        worksheet_write_number(sheet, static_cast<lxw_row_t>(row), column, row * 1.25 + column,
                               nullptr);
      } else {
        const std::string text =
            "文本" + std::to_string(unique_strings ? row : row % 97) + "-" + std::to_string(column);
        worksheet_write_string(sheet, static_cast<lxw_row_t>(row), column, text.c_str(), nullptr);
      }
    }
  }
  writer.Close();
}

TEST(XlsxFastPath, ReadsWorkbooksAsLibxlsxwriterWritesThemByItself) {
  ScratchDir dir;
  struct Made {
    const char* name;
    bool inline_strings;
    std::int32_t filler_rows;
  };
  for (const Made& made : {Made{"shared.xlsx", false, 10}, Made{"inline.xlsx", true, 10},
                           Made{"large.xlsx", false, 12000}}) {
    SCOPED_TRACE(made.name);
    const std::string path = dir.File(made.name);
    WriteVaried(path, made.inline_strings, made.filler_rows);
    EXPECT_EQ(ExpectSameReading(path), 0u);
  }
}

// With the thread policy turned down, small workbooks start every reading
// thread (bytes inflated ahead, rows parsed ahead, the sheet counted while
// the strings are read) and hand over at every block and row: the readings
// stay the reference path's, on sound and damaged parts alike.
TEST(XlsxFastPath, EveryReadingThreadOnSmallWorkbooksReadsAsTheReferencePath) {
  ScratchDir dir;
  ThreadPolicy policy = ScopedThreadPolicy::Smallest();
  policy.inflate_block_bytes = 7;
  const ScopedThreadPolicy turned_down(policy);
  for (const bool inline_strings : {false, true}) {
    SCOPED_TRACE(inline_strings ? "inline strings" : "shared strings");
    const std::string path = dir.File(inline_strings ? "inline.xlsx" : "shared.xlsx");
    WriteVaried(path, inline_strings, /*filler_rows=*/30, /*unique_strings=*/true);
    EXPECT_EQ(ExpectSameReading(path), 0u);
  }
  const std::string damaged_strings = dir.File("damaged_strings.xlsx");
  std::filesystem::copy_file(dir.File("shared.xlsx"), damaged_strings);
  testing::ReplaceInZipPart(damaged_strings, kStringsPart, "spaced", "&nbsp;");
  EXPECT_GT(ExpectSameReading(damaged_strings), 0u);
  const std::string damaged_sheet = dir.File("damaged_sheet.xlsx");
  std::filesystem::copy_file(dir.File("shared.xlsx"), damaged_sheet);
  testing::ReplaceInZipPart(damaged_sheet, kSheetPart, "</sheetData>", "</sheetDat>");
  EXPECT_GT(ExpectSameReading(damaged_sheet), 0u);
}

struct Change {
  const char* name;
  std::function<void(const std::string& path)> apply;
  bool fast_path_gives_up;  // the fast path hands the workbook to the reference path
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

const Change kChanges[] = {
    // Sound XML that other writers produce: read by the fast path.
    {"PrefixedElements",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kSheetPart, [](std::string xml) {
         xml = ReplaceAll(xml, "<", "<x:");
         xml = ReplaceAll(xml, "<x:/", "</x:");
         xml = ReplaceAll(xml, "<x:?", "<?");
         return ReplaceAll(xml, "xmlns=", "xmlns:x=");
       });
     },
     false},
    {"StoredSheet",
     [](const std::string& path) {
       testing::WriteZipPart(path, kSheetPart, testing::ReadZipPart(path, kSheetPart), false);
     },
     false},
    {"LineEndsAndReferences",
     [](const std::string& path) {
       testing::RewriteZipPart(path, kStringsPart, [](std::string xml) {
         xml = ReplaceAll(xml, "><", ">\r\n<");
         return ReplaceAll(xml, "spaced", "&#115;p&#x61;ced&#13;");
       });
     },
     false},
    {"ValueCellsOutOfTheirPlace",  // read in one event only where a row expects them
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<sheetData>",
                                 "<sheetData><c r=\"Z1\"><v>7</v></c>");
       testing::ReplaceInZipPart(path, kSheetPart, "</c></row><row r=\"5\"",
                                 "</c><c r=\"D3\" t=\"str\"><v> padded </v></c>"
                                 "<c r=\"E3\" t=\"b\"><v>0</v></c><c r=\"F3\" t=\"e\"><v></v></c>"
                                 "<ext xmlns=\"urn:x\"><c r=\"G3\"><v>8</v></c></ext>"
                                 "</row><row r=\"5\"");
     },
     false},
    // Sound XML beyond the scanner: read again on the reference path.
    {"NameOutsideAscii",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<sheetData>", "<é/><sheetData>");
     },
     true},
    {"LatinEncoding",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
     },
     true},
    // Damaged: both fail alike.
    {"MalformedSheetAtTheEnd",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "</sheetData>", "</sheetDat>");
     },
     true},
    {"UndefinedEntityInStrings",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kStringsPart, "spaced", "&nbsp;");
     },
     true},
    {"DocumentTypeDeclaration",
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "?>", "?><!DOCTYPE worksheet>");
     },
     true},
    {"RowsOutOfOrder",  // the sheet's own fault: found alike in the one fast pass
     [](const std::string& path) {
       testing::ReplaceInZipPart(path, kSheetPart, "<row r=\"3\"", "<row r=\"1\"");
     },
     false},
    {"DamagedDeflateData",
     [](const std::string& path) {
       std::string bytes = testing::ReadWholeFile(path).value();
       const std::size_t sheet = bytes.find(kSheetPart);
       for (std::size_t i = sheet + 200; i < sheet + 260; ++i) bytes[i] ^= 0x5A;
       testing::WriteWholeFile(path, bytes);
     },
     true},
    {"TruncatedArchive",  // fails as it opens, before any part is read
     [](const std::string& path) {
       const std::string bytes = testing::ReadWholeFile(path).value();
       testing::WriteWholeFile(path, bytes.substr(0, bytes.size() - 300));
     },
     false},
};

class XlsxFastPathChanged : public ::testing::TestWithParam<Change> {};

TEST_P(XlsxFastPathChanged, ReadsAsTheReferencePathDoes) {
  ScratchDir dir;
  const std::string path = dir.File("book.xlsx");
  WriteVaried(path, /*inline_strings=*/false, /*filler_rows=*/40);
  GetParam().apply(path);
  const std::uint64_t rereads = ExpectSameReading(path);
  if (GetParam().fast_path_gives_up) {
    EXPECT_GT(rereads, 0u);
  } else {
    EXPECT_EQ(rereads, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, XlsxFastPathChanged, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& param) {
                           return std::string(param.param.name);
                         });

// A workbook whose shared strings and active sheet are both large: the sheet
// is counted while the strings are read, with the same results, and the same
// failures at the same calls, whichever of the two parts is damaged.
TEST(XlsxFastPath, LargeStringsAndSheetReadAtOnceAsOneAfterTheOther) {
  ScratchDir dir;
  const std::string path = dir.File("book.xlsx");
  WriteVaried(path, /*inline_strings=*/false, /*filler_rows=*/12000, /*unique_strings=*/true);
  ASSERT_GT(testing::ReadZipPart(path, kStringsPart).size(), 1u << 20);
  ASSERT_GT(testing::ReadZipPart(path, kSheetPart).size(), 4u << 20);
  EXPECT_EQ(ExpectSameReading(path), 0u);
  const std::string damaged_strings = dir.File("damaged_strings.xlsx");
  std::filesystem::copy_file(path, damaged_strings);
  testing::ReplaceInZipPart(damaged_strings, kStringsPart, "spaced", "&nbsp;");
  EXPECT_GT(ExpectSameReading(damaged_strings), 0u);
  const std::string damaged_sheet = dir.File("damaged_sheet.xlsx");
  std::filesystem::copy_file(path, damaged_sheet);
  testing::ReplaceInZipPart(damaged_sheet, kSheetPart, "</sheetData>", "</sheetDat>");
  EXPECT_GT(ExpectSameReading(damaged_sheet), 0u);
  // Closed, and dropped, with the count still going.
  for (const bool close : {true, false}) {
    auto book = xlsx::OpenXlsxWorkbook(path, {}, ReadPath::kFast);
    if (close) book->Close();
  }
}

// The cells of a large sheet as the output file takes them, made ahead by
// the conversion (engine/cell_bytes_ahead.h) on one thread reading the sheet
// or on several reading through cursors of their own, are the escaped GBK
// of the text the reference path reads, and fail alike (an error value in
// the third thread's rows), whatever the order of the reads and however
// they mix with reads of the text.
TEST(XlsxFastPath, OutputTextMadeAheadIsTheEscapedTextOfEveryCell) {
  ScratchDir dir;
  const std::string path = dir.File("large.xlsx");
  WriteVaried(path, /*inline_strings=*/false, /*filler_rows=*/30000);
  // Row 2,002 (1,000 rows to a range, ranges from row 1): the third thread's.
  testing::ReplaceInZipPart(path, kSheetPart, R"(<c r="A2002"><v>)",
                            R"(<c r="A2002" t="e"><v>#N/A</v></c><c r="Z2002"><v>)");
  struct Threads {
    const char* name;
    std::size_t workers;
    std::size_t range_rows;
    std::size_t batch_bytes;
  };
  for (const Threads& threads :
       {Threads{"one thread", 1, 1000, 256u << 10}, Threads{"three cursors", 3, 1000, 256u << 10},
        Threads{"three cursors, small batches", 3, 7, 100}}) {
    SCOPED_TRACE(threads.name);
    ThreadPolicy policy;
    policy.output_workers = threads.workers;
    policy.output_batch_rows = threads.range_rows;
    policy.output_batch_bytes = threads.batch_bytes;
    const ScopedThreadPolicy chosen(policy);
    auto reference_book = xlsx::OpenXlsxWorkbook(path, {}, ReadPath::kReference);
    auto reference = reference_book->ActiveSheet();
    const auto expected = [&](std::int32_t row, std::int32_t column) {
      std::u16string text;
      try {
        reference->ReadCellText(row, column, text);
      } catch (const SpreadsheetError& error) {
        return Describe(error);
      }
      std::string bytes;
      AppendEscapedGbk(text, bytes);
      return bytes;
    };
    for (const bool little_memory : {false, true}) {
      SCOPED_TRACE(little_memory ? "rows kept in a file" : "rows kept in memory");
      zip::PackageLimits limits;
      if (little_memory) limits.kept_rows_memory_bytes = 1000;
      auto book = xlsx::OpenXlsxWorkbook(path, limits, ReadPath::kFast);
      auto sheet = book->ActiveSheet();
      const std::int32_t rows = sheet->UsedRangeRowCount();
      ASSERT_GT(rows, 30000);
      std::u16string text;
      sheet->ReadCellText(1, 1, text);  // the title first, as a run reads it
      CellBytesAhead made(*sheet, 1, rows + 2, 17);
      EXPECT_EQ(made.threads(), threads.workers);
      const auto read = [&](std::int32_t row, std::int32_t column) {
        std::string bytes = "left over";
        try {
          made.Read(row, column, bytes);
        } catch (const SpreadsheetError& error) {
          return Describe(error);
        }
        return bytes;
      };
      for (std::int32_t row = 1; row <= rows + 2; ++row) {
        for (std::int32_t column = 1; column <= 17; ++column) {
          ASSERT_EQ(read(row, column), expected(row, column)) << row << "," << column;
        }
      }
      // Back to earlier rows, text and bytes in turn.
      for (const std::int32_t row : {20000, 3, 2, 25000, 7}) {
        EXPECT_EQ(read(row, 2), expected(row, 2)) << row;
        made.Stop();  // the sheet is read here meanwhile
        sheet->ReadCellText(row + 1, 2, text);
        EXPECT_EQ(read(row + 1, 3), expected(row + 1, 3)) << row + 1;
      }
      EXPECT_EQ(read(0, 1), expected(0, 1));
    }
  }
}

TEST(XlsxFastPath, ReadsTheCorpusAsTheReferencePathDoes) {
  const std::filesystem::path corpus(TUVO_CORPUS_DIR);
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const char* folder : {"xlsx", "bad"}) {
    if (!std::filesystem::is_directory(corpus / folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      ExpectSameReading(entry.path().string());
    }
  }
}

}  // namespace
}  // namespace tuvo
