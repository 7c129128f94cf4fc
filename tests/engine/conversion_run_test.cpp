// The run's frame: every way out of a run for each kind, the state of the
// output file after it, the calls made on the spreadsheet, the progress rule,
// nested runs and failing writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/cell_name.h"
#include "engine/convert_to_xml.h"
#include "engine/messages.h"
#include "support/fake_spreadsheet.h"
#include "support/recording_ui.h"
#include "support/scratch_dir.h"
#include "support/test_paths.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

using ::testing::HasSubstr;

// Planted at the output path before a run. When the run doesn't complete, the tests read these
// very bytes back, the CR LF pair included, so a rewrite that only changed line ends would show.
const std::string kPreviousContent = "bytes of an earlier file\r\n";
// The path goes to the fake spreadsheet, so no workbook has to exist there. Its non-ASCII bytes
// must turn up unchanged in the "open" call. The last hex escape ends at the dot; a hex digit
// directly after it would be read as part of the escape.
const std::string kWorkbookPath = "/data/\xE5\x8F\x91\xE7\xA5\xA8.xlsx";  // "发票.xlsx" in UTF-8

// After a run the output file is either as it was before the run (its bytes
// and permissions, or absent) or the completed document.
enum class FileAfter { kAsBefore, kComplete };

// One row of the table below. The places and limits differ between the kinds of invoice, so
// whatever depends on them is a function of the layout, and the rest is plain data shared by the
// three kinds.
struct WayOut {
  const char* name;
  // Runs after the title, the header and one marked data row are in place, so it only has to spoil
  // what its case is about. An arrangement that does nothing leaves a sheet that converts to one
  // document.
  std::function<void(FakeSpreadsheet&, const SheetTemplate&)> arrange;
  // The number of documents written, here 1 for the single marked row, or -1 when the run stopped
  // on a problem or a fault.
  std::int32_t result;
  std::function<std::vector<std::string>(const SheetTemplate&)> warnings;
  const char* trace;  // a text the one trace entry holds; nullptr: no trace
  FileAfter file;
  // The complete list in order: a call that is missing, extra or out of place fails the
  // comparison. Calls of the counting check carry the prefix "nested ".
  std::vector<std::string> calls;
  std::vector<std::string> codes;  // the warnings' codes
};

// Built from kWorkbookPath and used by the lists below. Within one source file such constants are
// initialized in the order of their definitions, so these must stay above the table that copies
// them.
const std::string kOpen = "open " + kWorkbookPath;
// The calls of a run that ends in good order, with or without a warning about the content. The
// sheet is released before the workbook is closed, and the application is released only after
// Quit.
const std::vector<std::string> kClosedAndQuit = {
    "create",           kOpen,  "active sheet",       "row count", "release sheet", "close",
    "release workbook", "quit", "release application"};
// The calls after a fault once the sheet is in hand: what was acquired is released in reverse
// order, with neither Close nor Quit.
const std::vector<std::string> kReleasedOnly = {"create",
                                                kOpen,
                                                "active sheet",
                                                "row count",
                                                "release sheet",
                                                "release workbook",
                                                "release application"};

// A conversion that stops on a problem of the workbook's content first counts
// the others with a check of its own, on an application of its own.
std::vector<std::string> WithNestedCheck(std::vector<std::string> calls,
                                         std::vector<std::string> check = {}) {
  // An empty list stands for the usual case, a check that runs to its end, closes the workbook and
  // quits. A check that ends in another way must be passed in full, with the prefix already on its
  // entries.
  if (check.empty()) {
    for (const std::string& call : kClosedAndQuit) check.push_back("nested " + call);
  }
  // Position 4 lies after "create", "open", "active sheet" and "row count": the check runs while
  // the conversion still holds its own sheet, before the first release. The list passed in must
  // therefore have at least four entries.
  calls.insert(calls.begin() + 4, check.begin(), check.end());
  return calls;
}

std::vector<std::string> NoWarning(const SheetTemplate&) { return {}; }
// Every fault shows the user this same line. What tells one fault from another is the warning's
// code and the text in the trace, which the table gives separately.
std::vector<std::string> FaultWarning(const SheetTemplate&) {
  return {std::string(tuvo::lines::kFault)};
}

// Each entry is run for three kinds of invoice, once over an existing file and once without one.
// The result and the file are separate columns because they can disagree: when Close or Quit
// fails, the result is -1 although the document is complete.
const WayOut kWaysOut[] = {
    {"document completed",
     [](FakeSpreadsheet&, const SheetTemplate&) {},
     1,
     NoWarning,
     nullptr,
     FileAfter::kComplete,
     kClosedAndQuit,
     {}},
    {"title followed by a blank",
     [](FakeSpreadsheet& s, const SheetTemplate& t) { s.SetCell(1, 1, t.title + u" "); },
     -1,
     [](const SheetTemplate&) {
       // One trailing blank is enough, as the title must match exactly. Without a known title
       // there is no layout to check the rest against, and no nested check appears among the
       // calls.
       return std::vector<std::string>{std::string(tuvo::lines::kUnknownTitle)};
     },
     nullptr,
     FileAfter::kAsBefore,
     kClosedAndQuit,
     {"unknown-title"}},
    {"empty title cell",
     [](FakeSpreadsheet& s, const SheetTemplate&) { s.SetCell(1, 1, u""); },
     -1,
     [](const SheetTemplate&) {
       return std::vector<std::string>{std::string(tuvo::lines::kUnknownTitle)};
     },
     nullptr,
     FileAfter::kAsBefore,
     kClosedAndQuit,
     {"unknown-title"}},
    {"header cell wrong",
     [](FakeSpreadsheet& s, const SheetTemplate& t) { s.SetCell(t.header_row, 1, u"单据"); },
     -1,
     [](const SheetTemplate&) {
       // Here the title has already chosen the layout, so the other problems can be counted: the
       // calls include a nested check, unlike those for an unknown title.
       return std::vector<std::string>{std::string(tuvo::lines::kTemplateMismatch)};
     },
     nullptr,
     FileAfter::kAsBefore,
     WithNestedCheck(kClosedAndQuit),
     {"header-mismatch"}},
    {"too few rows",
     [](FakeSpreadsheet& s, const SheetTemplate& t) { s.SetUsedRows(t.first_data_row - 1); },
     -1,
     [](const SheetTemplate&) {
       // The used rows end just above the first data row, so the marked row put there before is no
       // longer counted.
       return std::vector<std::string>{std::string(tuvo::lines::kNoInvoiceRows)};
     },
     nullptr,
     FileAfter::kAsBefore,
     kClosedAndQuit,
     {"no-invoice-rows"}},
    {"buyer name missing",
     [](FakeSpreadsheet& s, const SheetTemplate& t) {
       s.SetCell(t.first_data_row, t.buyer_column, u"");
     },
     -1,
     [](const SheetTemplate& t) {
       // The line shown names the row, which differs between the kinds, so the expected text is
       // built from the layout.
       return std::vector<std::string>{
           tuvo::FirstLine(tuvo::Cause::kNameMissing, t.first_data_row)};
     },
     nullptr,
     FileAfter::kAsBefore,
     WithNestedCheck(kClosedAndQuit),
     {"name-missing"}},
    {"value too long",
     [](FakeSpreadsheet& s, const SheetTemplate& t) {
       // 31 characters are one more than the larger of the two limits below, so the same value is
       // too long for each kind.
       s.SetCell(t.first_data_row, 1, std::u16string(31, u'a'));
     },
     -1,
     [](const SheetTemplate& t) {
       // The limit of column 1 is part of the line shown: 20 for the VAT invoice and 30 for the
       // other two.
       const int limit = t.kind == InvoiceKind::kVatInvoice ? 20 : 30;
       return std::vector<std::string>{
           tuvo::FirstLine(tuvo::Cause::kFieldTooLong, t.first_data_row, 1, limit)};
     },
     nullptr,
     FileAfter::kAsBefore,
     WithNestedCheck(kClosedAndQuit),
     {"field-too-long"}},
    {"application cannot be created",
     [](FakeSpreadsheet& s, const SheetTemplate&) {
       // Nothing was acquired, so nothing is released: "create" is the only call.
       s.FailAt(FakeStep::kCreate, SpreadsheetFailure::kUnavailable);
     },
     -1,
     FaultWarning,
     "spreadsheet failure 1: fake spreadsheet: create failed",
     FileAfter::kAsBefore,
     {"create"},
     {"internal-error"}},
    {"workbook cannot be opened",
     [](FakeSpreadsheet& s, const SheetTemplate&) {
       // The application exists but the workbook doesn't, so only the application is released.
       s.FailAt(FakeStep::kOpen, SpreadsheetFailure::kCannotOpen);
     },
     -1,
     FaultWarning,
     "spreadsheet failure 2: fake spreadsheet: open failed",
     FileAfter::kAsBefore,
     {"create", kOpen, "release application"},
     {"workbook-unreadable"}},
    {"active sheet is a chart",
     [](FakeSpreadsheet& s, const SheetTemplate&) {
       s.FailAt(FakeStep::kActiveSheet, SpreadsheetFailure::kNotAWorksheet);
     },
     -1,
     FaultWarning,
     "spreadsheet failure 8: fake spreadsheet: active sheet failed",
     FileAfter::kAsBefore,
     {"create", kOpen, "active sheet", "release workbook", "release application"},
     {"not-a-worksheet"}},
    {"row count fails",
     [](FakeSpreadsheet& s, const SheetTemplate&) { s.FailAt(FakeStep::kRowCount); },
     -1,
     FaultWarning,
     "row count failed",
     FileAfter::kAsBefore,
     kReleasedOnly,
     {"internal-error"}},
    {"title cell cannot be read",
     [](FakeSpreadsheet& s, const SheetTemplate&) { s.FailAtCell(1, 1); },
     -1,
     FaultWarning,
     "cell 1,1 failed",
     FileAfter::kAsBefore,
     kReleasedOnly,
     {"cell-value"}},
    {"header cell cannot be read",
     [](FakeSpreadsheet& s, const SheetTemplate& t) { s.FailAtCell(t.header_row, t.columns()); },
     -1,
     FaultWarning,
     "spreadsheet failure 9: fake spreadsheet: cell",
     FileAfter::kAsBefore,
     WithNestedCheck(kReleasedOnly),
     {"cell-value"}},
    {"data cell cannot be read",
     [](FakeSpreadsheet& s, const SheetTemplate& t) {
       // The last column is used, so the failure comes at the end of the row. An unreadable cell
       // counts as a problem of the content: a nested check follows, though the conversion itself
       // leaves without Close or Quit.
       s.FailAtCell(t.first_data_row, t.columns());
     },
     -1,
     FaultWarning,
     "spreadsheet failure 9: fake spreadsheet: cell",
     FileAfter::kAsBefore,
     WithNestedCheck(kReleasedOnly),
     {"cell-value"}},
    {"out of memory at a data cell",
     [](FakeSpreadsheet& s, const SheetTemplate& t) {
       // The same cell as in the case above, but running out of memory is no problem of the
       // workbook's content. No nested check is made and the code is the general one.
       s.ThrowAtCell(t.first_data_row, t.columns(), [] { throw std::bad_alloc(); });
     },
     -1,
     FaultWarning,
     "std::bad_alloc",
     FileAfter::kAsBefore,
     kReleasedOnly,
     {"internal-error"}},
    {"Close fails after the document was completed",
     [](FakeSpreadsheet& s, const SheetTemplate&) { s.FailAt(FakeStep::kClose); },
     -1,
     FaultWarning,
     "spreadsheet failure 10: fake spreadsheet: close failed",
     FileAfter::kComplete,
     {"create", kOpen, "active sheet", "row count", "release sheet", "close", "release workbook",
      "release application"},
     {"internal-error"}},
    {"Quit fails after the document was completed",
     [](FakeSpreadsheet& s, const SheetTemplate&) { s.FailAt(FakeStep::kQuit); },
     -1,
     FaultWarning,
     "spreadsheet failure 10: fake spreadsheet: quit failed",
     FileAfter::kComplete,
     kClosedAndQuit,
     {"internal-error"}},
    {"Close fails after a writer's warning",
     [](FakeSpreadsheet& s, const SheetTemplate& t) {
       // Two things go wrong in one run: the missing name stops the conversion, and then closing
       // the workbook fails. The second mustn't hide the first, so both warnings are expected, in
       // that order.
       s.SetCell(t.first_data_row, t.buyer_column, u"");
       s.FailAt(FakeStep::kClose);
     },
     -1,
     [](const SheetTemplate& t) {
       return std::vector<std::string>{tuvo::FirstLine(tuvo::Cause::kNameMissing, t.first_data_row),
                                       std::string(tuvo::lines::kFault)};
     },
     "close failed",
     FileAfter::kAsBefore,
     // The check's Close fails too: it ends there, and counts nothing.
     WithNestedCheck({"create", kOpen, "active sheet", "row count", "release sheet", "close",
                      "release workbook", "release application"},
                     {"nested create", "nested " + kOpen, "nested active sheet", "nested row count",
                      "nested release sheet", "nested close", "nested release workbook",
                      "nested release application"}),
     {"name-missing", "internal-error"}},
};

// The parameter is the kind of invoice. The fixture holds no state; each test builds its own
// sheet, folder and interface.
class WaysOutOfARun : public ::testing::TestWithParam<InvoiceKind> {};

#ifndef _WIN32
// The mask drops the file type and keeps the permission bits with the three special bits above
// them. The check inside is an EXPECT because an ASSERT can't be used in a function that returns a
// value.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}
#endif

// Sheet, folder and interface are created anew in every pass, so no failure set up for one way out
// reaches the next. The trace message names the way out and whether a file existed, as the line of
// a failed check alone wouldn't tell.
TEST_P(WaysOutOfARun, LeaveTheOutputFileAsTheTableOfWaysOutSays) {
  const SheetTemplate& layout = SheetOf(GetParam());
  for (const WayOut& way : kWaysOut) {
    for (const bool file_existed : {true, false}) {
      SCOPED_TRACE(std::string(way.name) + (file_existed ? ", over a file" : ", no file before"));
      ScratchDir dir;
      const std::string xml_path = dir.File("out.xml");
      if (file_existed) {
        WriteWholeFile(xml_path, kPreviousContent);
#ifndef _WIN32
        // A mode that a newly created file wouldn't normally get. If a run put a new file in place
        // of the old one without carrying the permissions over, the check further down would find
        // another mode. chmod isn't subject to the umask, so the value is exact.
        ASSERT_EQ(::chmod(xml_path.c_str(), 0604), 0);
#endif
      }
      FakeSpreadsheet sheet;
      PutTitleAndHeader(sheet, layout);
      PutMarkedRow(sheet, layout.first_data_row, layout.columns());
      // Comes last, since it overwrites cells the three lines above have set.
      way.arrange(sheet, layout);
      RecordingUi ui;

      EXPECT_EQ(ConvertToXml(kWorkbookPath, xml_path, ui, sheet.Factory()), way.result);

      EXPECT_EQ(ui.warnings, way.warnings(layout));
      std::vector<std::string> codes;
      for (const Warning& warning : ui.shown) {
        codes.push_back(warning.code);
        // Faults too must come with a detail, although the line they show is always the same.
        EXPECT_FALSE(warning.detail.empty()) << warning.code;
      }
      EXPECT_EQ(codes, way.codes);
      if (way.trace != nullptr) {
        // An ASSERT, because the next line reads the first entry. It leaves the whole test, so the
        // remaining ways out aren't tried after it fails.
        ASSERT_EQ(ui.traces.size(), 1u);
        EXPECT_THAT(ui.traces[0], HasSubstr(way.trace));
      } else {
        EXPECT_TRUE(ui.traces.empty());
      }
      // Decided by the file column and not by the result, so the failures of Close and Quit are
      // expected to leave the full document behind, also over an earlier file.
      if (way.file == FileAfter::kComplete) {
        EXPECT_EQ(ReadWholeFile(xml_path), OneMarkedDocument(layout.kind));
      } else if (file_existed) {
        EXPECT_EQ(ReadWholeFile(xml_path), kPreviousContent);
      } else {
        // ReadWholeFile gives no value for a file that doesn't exist, which differs from an empty
        // string: an empty file left at the path would fail here.
        EXPECT_FALSE(ReadWholeFile(xml_path).has_value());
      }
#ifndef _WIN32
      if (file_existed) {
        // Checked for completed documents as well: replacing the content must not change the
        // permissions.
        EXPECT_EQ(ModeOf(xml_path), 0604u);
      }
#endif
      // No stray file beside it.
      EXPECT_EQ(NamesIn(dir.path()), file_existed || way.file == FileAfter::kComplete
                                         ? std::vector<std::string>{"out.xml"}
                                         : std::vector<std::string>{});
      EXPECT_EQ(sheet.calls(), way.calls);
      // The bar reaches 10 only when the document was completed.
      EXPECT_EQ(ui.position == 10, way.file == FileAfter::kComplete);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EachKind, WaysOutOfARun,
                         ::testing::Values(InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice,
                                           InvoiceKind::kVehicleInvoice),
                         [](const auto& param_info) {
                           // The layout's name becomes part of the test's name. GoogleTest accepts
                           // only letters, digits and underscores there, and the names must differ
                           // from each other.
                           return std::string(SheetOf(param_info.param).name);
                         });

// A check walks the same rows as a conversion and writes nothing: a wrong
// header column, over-long values, rows without a name and a cell holding an
// error value are each shown, the rows after them are still read, and the
// empty rows at the end are one finding: a problem where a conversion stops
// on them (kind 3), else advice.
TEST_P(WaysOutOfARun, CheckShowsEveryProblemAndWritesNothing) {
  // For the VAT invoice, whose data begins at row 5, the setup below gives filled rows 5 to 8 and
  // empty rows 9 and 10.
  const SheetTemplate& layout = SheetOf(GetParam());
  const std::int32_t first = layout.first_data_row;
  ScratchDir dir;
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, layout);
  for (std::int32_t row = first; row <= first + 3; ++row)
    PutMarkedRow(sheet, row, layout.columns());
  sheet.SetCell(layout.header_row, 1, u"单据");
  sheet.SetCell(layout.header_row, layout.columns(), u"");
  sheet.SetCell(first, 1, std::u16string(31, u'a'));
  sheet.SetCell(first + 1, layout.buyer_column, u"");
  sheet.SetCell(first + 2, layout.buyer_column, u"");
  // This row has two problems, a long value in the first column and an unreadable cell in the
  // last. Both are expected, so a check doesn't leave a row at its first problem.
  sheet.SetCell(first + 3, 1, std::u16string(31, u'a'));
  sheet.FailAtCell(first + 3, layout.columns());
  sheet.SetUsedRows(first + 5);  // two formatted but empty rows
  RecordingUi ui;

  EXPECT_EQ(CheckWorkbook(kWorkbookPath, ui, sheet.Factory()), -1);

  std::vector<std::string> found;
  for (const Warning& warning : ui.shown) found.push_back(warning.code + " " + warning.cell);
  const std::string last_header = CellName(layout.header_row, layout.columns());
  const std::string name = CellName(first + 1, layout.buyer_column);
  const std::string second_name = CellName(first + 2, layout.buyer_column);
  // The order is that of reading: the header from left to right, then row by row, and within a row
  // by column. A change in the order of reading shows up here.
  std::vector<std::string> expected = {"header-mismatch " + CellName(layout.header_row, 1),
                                       "header-mismatch " + last_header,
                                       "field-too-long " + CellName(first, 1),
                                       "name-missing " + name,
                                       "name-missing " + second_name,
                                       "field-too-long " + CellName(first + 3, 1),
                                       "cell-value " + CellName(first + 3, layout.columns())};
  const bool rows_stop_a_conversion = GetParam() == InvoiceKind::kVehicleInvoice;
  // The finding concerns several rows and names no cell, so only the blank that joins code and
  // cell follows the code.
  if (rows_stop_a_conversion) expected.push_back("empty-rows ");
  EXPECT_EQ(found, expected);
  std::vector<std::string> advice;
  for (const Warning& piece : ui.advice) {
    if (piece.code == "empty-rows") advice.push_back(piece.detail);
  }
  EXPECT_EQ(advice.size(), rows_stop_a_conversion ? 0u : 1u);
  // Only the chosen branch is evaluated, so at(0) isn't called for the kind that has no such
  // advice. For that kind the finding is the last one shown, because the empty rows lie below all
  // the others.
  EXPECT_THAT(rows_stop_a_conversion ? ui.shown.back().detail : advice.at(0),
              HasSubstr("第" + std::to_string(first + 4) + "行到第" + std::to_string(first + 5) +
                        "行（共2行）是只设置了格式"));
  // Entry 1 is the emptied header in the last column, after the wrong one in column 1. Its detail
  // must say what the cell should hold.
  EXPECT_THAT(ui.shown.at(1).detail, HasSubstr(last_header + "应为"));
  for (const Warning& warning : ui.shown) {
    EXPECT_FALSE(warning.what.empty()) << warning.code;
    EXPECT_FALSE(warning.remedy.empty()) << warning.code;
  }
  // An unreadable cell is a finding for a check and not a fault, so nothing is traced.
  EXPECT_TRUE(ui.traces.empty());
  EXPECT_TRUE(NamesIn(dir.path()).empty());
  // The unreadable cell doesn't cut the check short either: it closes the workbook and quits,
  // where a conversion that meets such a cell only releases what it holds.
  EXPECT_EQ(sheet.calls(), kClosedAndQuit);
}

// A conversion stops at its first problem; the detail says how many more a
// check finds, in the interface's language, and nothing when there are none.
TEST(ConversionRun, AStoppingConversionSaysHowManyMoreProblemsTheWorkbookHolds) {
  // The sentence about further problems is worded by language, so both wordings are compared with
  // what the message function gives for the number 2.
  for (const Language language : {Language::kChinese, Language::kEnglish}) {
    ScratchDir dir;
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, VatSheet());
    for (std::int32_t row = 5; row <= 8; ++row) PutMarkedRow(sheet, row, 16);
    // One character over the limit of 20 for this column.
    sheet.SetCell(5, 1, std::u16string(21, u'a'));  // over-long: the conversion stops here
    sheet.SetCell(6, 7, std::u16string(9, u'a'));   // and two more
    sheet.FailAtCell(8, 16);
    RecordingUi ui;
    ui.language_used = language;
    EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("out.xml"), ui, sheet.Factory()), -1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].code, "field-too-long");
    EXPECT_THAT(ui.shown[0].detail, ::testing::EndsWith(messages::MoreProblems(language, 2)));
    EXPECT_FALSE(ui.shown[0].what.empty());
    // The count leaves out the problem that is being shown: the sheet has three, in rows 5, 6 and
    // 8, and the last two are "more".
    EXPECT_EQ(ui.shown[0].more_problems, 2);
  }
  // The second half uses the same first problem with nothing else wrong, so the detail must not
  // send the user to a check.
  ScratchDir dir;
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VatSheet());
  PutMarkedRow(sheet, 5, 16);
  sheet.SetCell(5, 1, std::u16string(21, u'a'));
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("out.xml"), ui, sheet.Factory()), -1);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_THAT(ui.shown[0].detail, ::testing::Not(HasSubstr("tuvo-cli check")));
}

TEST(ConversionRun, CheckOfASoundSheetGivesTheCountAndOnlyAdvice) {
  ScratchDir dir;
  const std::string xml_path = dir.File("book.xml");
  // This is the workbook's name with the other extension, the likeliest file for a check to
  // overwrite if it ever wrote one. The check isn't given this path, and the bytes are compared at
  // the end.
  WriteWholeFile(xml_path, kPreviousContent);
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VatSheet());
  PutMarkedRow(sheet, 5, 16);
  // Gives two pieces of advice. The code in column C ends in 4 where its check character should be
  // 3, and 2.5 × 4 is 10.00 while column O says 10.02.
  sheet.SetRow(5, {u"1", u"买方", u"91350100M000100Y44", u"", u"", u"", u"", u"", u"1", u"笔", u"",
                   u"", u"2.5", u"4", u"10.02", u"0.13"});
  PutMarkedRow(sheet, 6, 16);
  // Replaces only the first two cells. The marker texts stay in columns M to P, which is why these
  // four are reported as not being numbers, and the emoji in column B has no GBK code.
  sheet.SetRow(6, {u"2", u"乙方😀"});
  RecordingUi ui;

  // The number of data rows, 5 and 6. Advice doesn't turn the result into -1 as a problem does.
  EXPECT_EQ(CheckWorkbook(dir.File("book.xlsx"), ui, sheet.Factory()), 2);

  EXPECT_TRUE(ui.shown.empty());
  std::vector<std::string> advice;
  for (const Warning& piece : ui.advice) advice.push_back(piece.code + " " + piece.cell);
  EXPECT_EQ(advice, (std::vector<std::string>{"credit-code-check C5", "amount-differs O5",
                                              "not-in-gbk B6", "not-a-number M6", "not-a-number N6",
                                              "not-a-number O6", "not-a-number P6"}));
  EXPECT_EQ(ui.advice.at(0).text, "表格第5行第3列的纳税人识别号校验位不正确!");
  EXPECT_THAT(ui.advice.at(0).detail, HasSubstr("校验位应为“3”"));
  EXPECT_THAT(ui.advice.at(1).detail, HasSubstr("单价×数量为10.00"));
  EXPECT_THAT(ui.advice.at(2).detail, HasSubstr("“😀”无法用GBK编码保存"));
  EXPECT_EQ(ui.position, 10);
  EXPECT_EQ(ReadWholeFile(xml_path), kPreviousContent);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"book.xml"});
}

// A detail's pattern is filled in one pass: what a cell holds is never
// read as a pattern, however many placeholders it spells.
TEST(ConversionRun, CellTextIsNeverReadAsAMessagePattern) {
  DetailFacts facts;
  facts.file = "book.xlsx";
  facts.sheet = "S";
  // A long run of one letter that is easy to find: had the placeholder in the cell's text been
  // replaced, "ooo" would appear in the detail.
  facts.output = std::string(1000, 'o');
  // Spells three real placeholders and ends in a lone brace, which must be copied as it stands and
  // not taken for the start of another.
  facts.found = "{output}{file}{sheet}{";
  const std::string detail = DetailText(Language::kEnglish, Cause::kUnknownTitle, facts);
  EXPECT_NE(detail.find("In 'book.xlsx', cell A1 of the active sheet 'S' holds "
                        "'{output}{file}{sheet}{'"),
            std::string::npos)
      << detail;
  EXPECT_EQ(detail.find("ooo"), std::string::npos) << detail;
}

// Compares the combined list of events, because the separate lists of traces and warnings can't
// show which of the two came first.
TEST(ConversionRun, TracesTheFailureCodeAndDescriptionOfASpreadsheetFault) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  sheet.FailAt(FakeStep::kActiveSheet, SpreadsheetFailure::kNotAWorksheet);
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("out.xml"), ui, sheet.Factory()), -1);
  // The technical cause is traced first, then the warning explains it.
  EXPECT_EQ(ui.events, (std::vector<std::string>{"trace: spreadsheet failure 8: " +
                                                     FakeSpreadsheet::DescriptionOf("active sheet"),
                                                 "warning: " + std::string(tuvo::lines::kFault)}));
  EXPECT_FALSE(ReadWholeFile(dir.File("out.xml")).has_value());
}

TEST(ConversionRun, OutputFileThatCannotBeOpenedTakesTheFaultPathAndCreatesNothing) {
  ScratchDir dir;
  // The parent folder doesn't exist, and the run must not create it. The user sees the general
  // fault line, while the code and the trace name the real reason.
  const std::string xml_path = dir.File("missing-folder/out.xml");
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  PutMarkedRow(sheet, 3, 24);
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, xml_path, ui, sheet.Factory()), -1);
  EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(tuvo::lines::kFault)});
  ASSERT_EQ(ui.traces.size(), 1u);
  EXPECT_THAT(ui.traces[0], HasSubstr(xml_path));
  EXPECT_THAT(ui.traces[0], HasSubstr("does not exist"));
  EXPECT_EQ(ui.shown.at(0).code, "output-folder-missing");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing-folder"));
  // The workbook had been opened and its rows counted when the output path failed. There is no
  // nested check, as the problem isn't in the workbook.
  EXPECT_EQ(sheet.calls(), (std::vector<std::string>{"create", "open " + kWorkbookPath,
                                                     "active sheet", "row count", "release sheet",
                                                     "release workbook", "release application"}));
}

TEST(ConversionRun, OutputPathNamingTheWorkbookItselfLeavesTheWorkbookAsItWas) {
  ScratchDir dir;
  const std::string workbook = dir.File("invoices.xlsx");
  // Unlike in most tests, the workbook is a real file here, since the run has to find out whether
  // two paths lead to the same one. The fake still supplies the cells, so these bytes needn't be a
  // readable workbook.
  const std::string workbook_bytes = "PK\x03\x04 workbook bytes";
  WriteWholeFile(workbook, workbook_bytes);
#ifdef _WIN32
  // Another name of the same file: the identity (volume serial number and
  // file index) tells, where the C library's inode number is 0 for every file.
  std::filesystem::create_hard_link(FsPath(workbook), dir.path() / "link.xml");
#else
  // A second name for the same file: comparing the two paths as text would not notice it.
  std::filesystem::create_symlink(workbook, dir.path() / "link.xml");
#endif
  for (const std::string& xml_path : {workbook, dir.File("link.xml")}) {
    SCOPED_TRACE(xml_path);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, VehicleSheet());
    PutMarkedRow(sheet, 3, 24);
    RecordingUi ui;
    EXPECT_EQ(ConvertToXml(workbook, xml_path, ui, sheet.Factory()), -1);
    EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(tuvo::lines::kFault)});
    ASSERT_EQ(ui.traces.size(), 1u);
    EXPECT_THAT(ui.traces[0], HasSubstr("is the workbook being converted"));
    EXPECT_EQ(ReadWholeFile(workbook), workbook_bytes);
  }
}

TEST(ConversionRun, PathsAreUsedAsTheyAreGiven) {
  ScratchDir dir;
  const std::string xml_path = dir.File("\xE5\x8F\x91\xE7\xA5\xA8 1.xml");  // "发票 1.xml"
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  PutMarkedRow(sheet, 3, 24);
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, xml_path, ui, sheet.Factory()), 1);
  // The second call, after "create", carries the path byte for byte; the blank and the Chinese
  // characters in the output path are covered by reading the file back.
  EXPECT_EQ(sheet.calls().at(1), "open " + kWorkbookPath);
  EXPECT_EQ(ReadWholeFile(xml_path), OneMarkedDocument(InvoiceKind::kVehicleInvoice));
}

// A full device and a file-size limit: Linux only.
#ifndef _WIN32
// A write that fails (a full disk) goes through the fault path with the cause
// in the trace.
TEST(ConversionRun, FailingWriteOnAFullDeviceTakesTheFaultPath) {
  // On Linux /dev/full can be opened, but writing to it fails with "no space left". The failure
  // therefore comes from writing and not from opening, and each kind's writer must notice it.
  for (const InvoiceKind kind :
       {InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice, InvoiceKind::kVehicleInvoice}) {
    const SheetTemplate& layout = SheetOf(kind);
    SCOPED_TRACE(layout.name);
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, layout);
    PutMarkedRow(sheet, layout.first_data_row, layout.columns());
    RecordingUi ui;
    EXPECT_EQ(ConvertToXml(kWorkbookPath, "/dev/full", ui, sheet.Factory()), -1);
    EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(tuvo::lines::kFault)});
    ASSERT_EQ(ui.traces.size(), 1u);
    EXPECT_THAT(ui.traces[0], HasSubstr("/dev/full"));
    EXPECT_THAT(ui.traces[0], HasSubstr("No space left on device"));
    EXPECT_NE(ui.position, 10);
    // begin and end come from two separate calls, so calls() has to return a reference to one and
    // the same list; two copies would make this loop run over unrelated memory.
    EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "close"), 0);
    EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "quit"), 0);
  }
}

// The file size limit makes writes to a regular file fail part way through a
// long document, as a full disk would.
class FileSizeLimit {
 public:
  // A write beyond the limit also raises SIGXFSZ, which ends the process by default. It is ignored
  // before the limit is lowered, so the write fails with an error that the run can handle.
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // Copied so that the hard limit stays as it was. A process without privileges can raise its
    // soft limit back up to the hard one, but could not undo a lowered hard limit.
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse order: the limit goes first, so at no moment is it in force while the signal
  // could end the process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  sighandler_t previous_handler_;
};

TEST(ConversionRun, FailingWriteInTheMiddleOfALongDocumentLeavesTheFileAsItWas) {
  ScratchDir dir;
  const std::string xml_path = dir.File("out.xml");
  WriteWholeFile(xml_path, kPreviousContent);
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  // 598 rows at roughly 550 bytes each. With the limit below, writing fails after about 270 of
  // them, well inside the document.
  for (std::int32_t row = 3; row <= 600; ++row) PutMarkedRow(sheet, row, 24);
  RecordingUi ui;
  // Declared outside the block so that the limit, which holds for the whole process, is lifted
  // before any check runs or reports.
  std::int32_t result = 0;
  {
    const FileSizeLimit limit(150'000);  // the document is about 330 kB
    result = ConvertToXml(kWorkbookPath, xml_path, ui, sheet.Factory());
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(tuvo::lines::kFault)});
  ASSERT_EQ(ui.traces.size(), 1u);
  EXPECT_THAT(ui.traces[0], HasSubstr("File too large"));
  // Reaching the size limit is reported under the same code as a full disk.
  EXPECT_EQ(ui.shown.at(0).code, "output-disk-full");
  // The detail promises the user that the existing file of that name is unchanged; the next two
  // checks hold the run to it.
  EXPECT_THAT(ui.shown.at(0).detail, HasSubstr("原有的同名文件保持不变"));
  EXPECT_EQ(ReadWholeFile(xml_path), kPreviousContent);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.xml"});
  // The run stopped at the failing write: later rows were never read.
  EXPECT_FALSE(sheet.WasRead(600, 4));
}

#endif

TEST(ConversionRun, RefusesARunStartedWhileAnotherIsInProgress) {
  ScratchDir dir;
  FakeSpreadsheet outer_sheet;
  PutTitleAndHeader(outer_sheet, VehicleSheet());
  outer_sheet.SetRow(3, {u"", u"", u"", u""});  // buyer name missing: a warning is shown
  outer_sheet.SetUsedRows(3);
  FakeSpreadsheet inner_sheet;
  PutTitleAndHeader(inner_sheet, VehicleSheet());
  PutMarkedRow(inner_sheet, 3, 24);
  const std::string inner_path = dir.File("inner.xml");
  WriteWholeFile(inner_path, kPreviousContent);
  RecordingUi inner_ui;
  // Empty until the callback has run. If the warning never came, the comparison with -1 below
  // would fail, so the test can't pass without having tried the inner run.
  std::optional<std::int32_t> inner_result;
  RecordingUi outer_ui;
  // Runs while the outer run is showing its warning and so is still in progress. The objects
  // captured by reference were all created before the outer run starts and outlive it.
  outer_ui.on_warning = [&](const std::string&) {
    inner_result = ConvertToXml(kWorkbookPath, inner_path, inner_ui, inner_sheet.Factory());
  };

  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("outer.xml"), outer_ui, outer_sheet.Factory()),
            -1);
  EXPECT_EQ(inner_result, -1);
  // The refusal is silent and comes before anything else: no message, no call on the spreadsheet,
  // and the file at the inner path is untouched. The inner sheet itself is valid, so nothing but
  // the run in progress can be the reason.
  EXPECT_TRUE(inner_ui.events.empty());
  EXPECT_TRUE(inner_sheet.calls().empty());
  EXPECT_EQ(ReadWholeFile(inner_path), kPreviousContent);
  EXPECT_EQ(outer_ui.warnings,
            std::vector<std::string>{tuvo::FirstLine(tuvo::Cause::kNameMissing, 3)});

  // Once the run is over, the next one starts.
  EXPECT_EQ(ConvertToXml(kWorkbookPath, inner_path, inner_ui, inner_sheet.Factory()), 1);
}

TEST(ConversionRun, TwoRunsInARowEachCreateAndQuitTheirOwnApplication) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  PutMarkedRow(sheet, 3, 24);
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("a.xml"), ui, sheet.Factory()), 1);
  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("b.xml"), ui, sheet.Factory()), 1);
  // The two runs share one sheet and one interface, so the calls add up: one application is
  // created and quit for each run, and none is kept for the next.
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "create"), 2);
  EXPECT_EQ(std::count(sheet.calls().begin(), sheet.calls().end(), "quit"), 2);
  // Exactly one document, so nothing of the first run is carried into the second file.
  EXPECT_EQ(ReadWholeFile(dir.File("b.xml")), OneMarkedDocument(InvoiceKind::kVehicleInvoice));
}

struct ProgressCase {
  InvoiceKind kind;
  std::int32_t rows;  // R
  // Sheet rows, not counts of data rows. Multiples of S that lie above the first data row don't
  // appear.
  std::vector<std::int32_t> stepping_rows;
};

// S = R / 10 + 1; the bar steps at the data rows that are multiples of S.
TEST(ConversionRun, StepsTheProgressBarAtEveryRowThatIsAMultipleOfTheInterval) {
  // R is the number of the last used row, and the division drops the remainder. R = 9 gives S = 1,
  // a step at every data row; R = 10 gives S = 2; R = 25 gives S = 3. The VAT invoice starts at
  // row 5, so for R = 25 it begins at 6, while the others begin at 3.
  const ProgressCase cases[] = {
      {InvoiceKind::kVatInvoice, 9, {5, 6, 7, 8, 9}},
      {InvoiceKind::kVatInvoice, 10, {6, 8, 10}},
      {InvoiceKind::kVatInvoice, 12, {6, 8, 10, 12}},
      {InvoiceKind::kVatInvoice, 25, {6, 9, 12, 15, 18, 21, 24}},
      {InvoiceKind::kVatInvoice, 100, {11, 22, 33, 44, 55, 66, 77, 88, 99}},
      {InvoiceKind::kFreightInvoice, 9, {3, 4, 5, 6, 7, 8, 9}},
      {InvoiceKind::kFreightInvoice, 10, {4, 6, 8, 10}},
      {InvoiceKind::kFreightInvoice, 12, {4, 6, 8, 10, 12}},
      {InvoiceKind::kFreightInvoice, 25, {3, 6, 9, 12, 15, 18, 21, 24}},
      {InvoiceKind::kFreightInvoice, 100, {11, 22, 33, 44, 55, 66, 77, 88, 99}},
      {InvoiceKind::kVehicleInvoice, 9, {3, 4, 5, 6, 7, 8, 9}},
      {InvoiceKind::kVehicleInvoice, 10, {4, 6, 8, 10}},
      {InvoiceKind::kVehicleInvoice, 12, {4, 6, 8, 10, 12}},
      {InvoiceKind::kVehicleInvoice, 25, {3, 6, 9, 12, 15, 18, 21, 24}},
      {InvoiceKind::kVehicleInvoice, 100, {11, 22, 33, 44, 55, 66, 77, 88, 99}},
  };
  for (const ProgressCase& c : cases) {
    const SheetTemplate& layout = SheetOf(c.kind);
    SCOPED_TRACE(std::string(layout.name) + " R=" + std::to_string(c.rows));
    ScratchDir dir;
    FakeSpreadsheet sheet;
    PutTitleAndHeader(sheet, layout);
    for (std::int32_t row = layout.first_data_row; row <= c.rows; ++row) {
      // A buyer's name is all a row needs to become a document.
      sheet.SetCell(row, layout.buyer_column, u"b");
    }
    RecordingUi ui;
    // Rows are read in order, so the row that steps is the one after the
    // last row read.
    std::vector<std::int32_t> stepped_rows;
    // For the first data row the last row read is the header, directly above it. If the bar
    // stepped after a cell of the row had been read, each number here would be one too high.
    ui.on_step = [&] { stepped_rows.push_back(sheet.cell_reads().back().first + 1); };
    // Every row from the first data row to R counts: for the VAT invoice with R = 25 that is 25 -
    // 5 + 1 = 21.
    EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("out.xml"), ui, sheet.Factory()),
              c.rows - layout.first_data_row + 1);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.stepping_rows.size(); ++i) {
      // The step size is set again before every single step, and the final position is set once
      // after the last row.
      expected.push_back("step size 1");
      expected.push_back("step");
    }
    expected.push_back("position 10");
    EXPECT_EQ(ui.events, expected);
    EXPECT_EQ(stepped_rows, c.stepping_rows);
  }
}

TEST(ConversionRun, StepsBeforeTheFirstCellOfTheRowIsRead) {
  ScratchDir dir;
  FakeSpreadsheet sheet;
  PutTitleAndHeader(sheet, VehicleSheet());
  for (std::int32_t row = 3; row <= 12; ++row) sheet.SetCell(row, 4, u"b");
  sheet.FailAtCell(8, 4);  // R = 12, S = 2: steps at 4, 6, 8
  RecordingUi ui;
  EXPECT_EQ(ConvertToXml(kWorkbookPath, dir.File("out.xml"), ui, sheet.Factory()), -1);
  // The step at row 8 counts although that row then fails; stepping after the read would give 2.
  // The check that counts further problems goes over the same rows, yet adds no steps to this bar.
  EXPECT_EQ(ui.steps, 3);
}

}  // namespace
}  // namespace tuvo::testing
