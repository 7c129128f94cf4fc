// The small rules inside the reader that whole workbooks exercise only in part:
// cell references, relationship targets and types, ISO dates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/xlsx/cell_reference.h"
#include "spreadsheet/xlsx/relationships.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/text_item.h"

namespace tuvo::xlsx {
namespace {

// Column letters count in base 26 with A as 1: AA is 26 + 1 = 27, and XFD is 24*676 + 6*26 + 4 =
// 16384, the last column accepted.
TEST(XlsxCellReference, ParsesA1StyleWithinTheSheet) {
  struct Case {
    const char* text;
    ReferenceStatus status;
    // Compared only where the status is kOk. The zeros of the failing cases are fillers and
    // promise nothing about what the parser leaves in its outputs.
    std::int32_t row, column;
  };
  // XFE1 and A1048577 lie one step past the last column and row, and the long digits would
  // overflow 32 bits, yet must report kBeyondSheet instead of wrapping round. The bytes C1 and B1
  // are "A" and "1" with the top bit set. The literal with C1 is split because a hex escape would
  // otherwise take the following 1 as another digit.
  const Case cases[] = {
      {"A1", ReferenceStatus::kOk, 1, 1},
      {"b7", ReferenceStatus::kOk, 7, 2},
      {"AA10", ReferenceStatus::kOk, 10, 27},
      {"XFD1048576", ReferenceStatus::kOk, 1048576, 16384},
      {"XFE1", ReferenceStatus::kBeyondSheet, 0, 0},
      {"A1048577", ReferenceStatus::kBeyondSheet, 0, 0},
      {"ZZZZZZZZZZZZ99999999999999999999", ReferenceStatus::kBeyondSheet, 0, 0},
      {"", ReferenceStatus::kMalformed, 0, 0},
      {"A", ReferenceStatus::kMalformed, 0, 0},
      {"12", ReferenceStatus::kMalformed, 0, 0},
      {"A0", ReferenceStatus::kMalformed, 0, 0},
      {"$A$1", ReferenceStatus::kMalformed, 0, 0},
      {"A1B", ReferenceStatus::kMalformed, 0, 0},
      {"A007", ReferenceStatus::kOk, 7, 1},
      {"@1", ReferenceStatus::kMalformed, 0, 0},  // the bytes around the letters
      {"[1", ReferenceStatus::kMalformed, 0, 0},
      {"`1", ReferenceStatus::kMalformed, 0, 0},
      {"{1", ReferenceStatus::kMalformed, 0, 0},
      {"A\xC1"
       "1",
       ReferenceStatus::kMalformed, 0, 0},
      {"A1\xB1", ReferenceStatus::kMalformed, 0, 0},
      {"A7", ReferenceStatus::kOk, 7, 1},
      {"XFE7", ReferenceStatus::kBeyondSheet, 0, 0},
      {"7", ReferenceStatus::kMalformed, 0, 0},
      {"A70", ReferenceStatus::kOk, 70, 1},
  };
  // Without the row the cell is in, and in row 7, whose digits are compared
  // instead of parsed: the same results.
  for (const bool in_row_7 : {false, true}) {
    for (const Case& c : cases) {
      std::int32_t row = 0, column = 0;
      // The last two arguments are the row's digits and its number. A70 only begins with those
      // digits and must still give row 70, A007 reaches row 7 with other digits, and XFE7 stays
      // beyond the sheet although its row matches.
      const ReferenceStatus status = in_row_7 ? ParseCellReference(c.text, row, column, "7", 7)
                                              : ParseCellReference(c.text, row, column);
      EXPECT_EQ(status, c.status) << c.text << (in_row_7 ? " in row 7" : "");
      if (c.status == ReferenceStatus::kOk) {
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
      }
    }
  }
}

TEST(XlsxText, Utf8BecomesUtf16AndDamagedBytesTheReplacementCharacter) {
  // A broken sequence must not swallow what follows it: in E5 ( A2 the lead gives one replacement
  // character, the parenthesis survives, and the stray trail byte gives a second.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"a\xC3\xA9\xE5\xA2\x9E", u"a\u00E9\u589E"},
      {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong: the lead, then a lone trail byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"x\xE5\xA2", u"x\uFFFD"},                // cut short at the end
      {"\xE5(\xA2", u"\uFFFD(\uFFFD"},
  };
  for (const auto& c : cases) {
    // The output starts non-empty, so a conversion that overwrote instead of appending would fail,
    // even for the empty input.
    std::u16string out = u"<";
    AppendUtf8AsUtf16(c.utf8, out);
    EXPECT_EQ(out, u"<" + c.utf16) << c.utf8;
  }
  // Longer than the conversion's buffer, pairs across its ends.
  std::string utf8;
  std::u16string utf16;
  // Four-byte characters, which become surrogate pairs, alternate with three-byte ones, and 0 to 4
  // letters between them keep shifting the offsets. Each 15 turns add 80 bytes of UTF-8 and 50
  // UTF-16 units.
  for (int i = 0; i < 1000; ++i) {
    utf8 += i % 3 == 0 ? "\xF0\x9F\x98\x80" : "\xE5\xA2\x9E";
    utf16 += i % 3 == 0 ? u"\U0001F600" : u"\u589E";
    utf8 += std::string(static_cast<std::size_t>(i % 5), 'a');
    utf16 += std::u16string(static_cast<std::size_t>(i % 5), u'a');
  }
  std::u16string out;
  AppendUtf8AsUtf16(utf8, out);
  EXPECT_EQ(out, utf16);
}

TEST(XlsxRelationships, TargetsResolveAgainstTheSourcePart) {
  struct Case {
    const char* source;
    const char* target;
    const char* part;
  };
  // A relative target starts from the source part's folder: from xl/, "../sheets/./a%20b.xml"
  // climbs to the root, drops the dot and decodes %20 to a space. A leading slash starts at the
  // root whatever the source, an empty source is the package itself, and climbing above the root
  // gives an empty name.
  const Case cases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "../sheets/./a%20b.xml", "sheets/a b.xml"},
      {"xl/workbook.xml", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "../../escape.xml", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveTarget(c.source, c.target), c.part) << c.target;
  EXPECT_EQ(RelationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(RelationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}

TEST(XlsxRelationships, TypesReadAlikeInTransitionalAndStrictForm) {
  EXPECT_EQ(
      ClassifyRelationshipType(
          "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"),
      RelationshipKind::kOfficeDocument);
  EXPECT_EQ(ClassifyRelationshipType(
                "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument"),
            RelationshipKind::kOfficeDocument);
  EXPECT_EQ(
      ClassifyRelationshipType("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet"),
      RelationshipKind::kWorksheet);
  EXPECT_EQ(ClassifyRelationshipType(
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet"),
            RelationshipKind::kChartsheet);
  EXPECT_EQ(ClassifyRelationshipType(
                "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet"),
            RelationshipKind::kMacrosheet);
  // Ending in "worksheet" is not enough: the part of the type before it has to be a known one too.
  EXPECT_EQ(ClassifyRelationshipType("http://example.com/worksheet"), RelationshipKind::kOther);
}

// The items' ends are packed a block of items at a time in 1, 2 or 4 bytes
// each: every item reads back whatever the widths around it, in a packed
// block or in the last one still open.
TEST(XlsxSharedStrings, EveryItemReadsBackAcrossBlocksOfEveryWidth) {
  SharedStrings strings;
  std::vector<std::u16string> items;
  const std::size_t lengths[] = {0, 0, 1, 3, 0, 200, 70000, 0, 5, 300, 1, 0};
  // Makes 453 items, seven groups of 64 and 5 left over. The first three groups hold 0, 192 and
  // 64,000 characters, and the 70,000 in the mixed rest is more than 2 bytes can count.
  for (std::size_t i = 0; i < 64 * 7 + 5; ++i) {
    const std::size_t length = i < 64 ? 0 : i < 128 ? 3 : i < 192 ? 1000 : lengths[i % 12];
    // Neighbouring items use different letters, so an end that is off by one brings a foreign
    // letter into the text read back.
    items.emplace_back(length, static_cast<char16_t>(u'a' + i % 26));
    strings.text() += items.back();
    // Called for empty items too: they take an index like the others, or every later item would
    // shift.
    strings.EndItem();
  }
  ASSERT_EQ(strings.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    ASSERT_EQ(strings.Get(i), items[i]) << "item " << i;
  }
}

}  // namespace
}  // namespace tuvo::xlsx
