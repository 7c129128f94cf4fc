// The causes of warnings: the codes scripts read, the failures of the readers
// and of the output file each as its cause, and the list of formats a file
// that is no workbook is told of.
#include "engine/causes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tuvo {
namespace {

// Scripts read the codes: each is one lower-case word or several joined by
// "-", and no two codes are alike. Every cause has its first line and both
// details.
TEST(Causes, EveryCauseHasItsTextsAndEveryCodeIsDistinct) {
  std::set<std::string_view> codes;
  for (std::size_t i = 0; i < kWarningCodeCount; ++i) {
    const std::string_view code = CodeText(static_cast<WarningCode>(i));
    EXPECT_TRUE(codes.insert(code).second) << code;
    EXPECT_EQ(code.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos)
        << code;
  }
  for (std::size_t i = 0; i < kCauseCount; ++i) {
    const auto cause = static_cast<Cause>(i);
    SCOPED_TRACE(CodeText(cause));
    EXPECT_FALSE(FirstLine(cause).empty());
    EXPECT_FALSE(DetailText(Language::kChinese, cause, {}).empty());
    EXPECT_FALSE(DetailText(Language::kEnglish, cause, {}).empty());
    EXPECT_EQ(FindingWhat(Language::kChinese, cause).empty(),
              FindingRemedy(Language::kEnglish, cause).empty());
  }
}

TEST(Causes, EachFailureIsTheCauseOfItsCode) {
  struct Case {
    SpreadsheetFailure failure;
    FileFinding finding;
    std::string found;
    const char* code;
  };
  const Case cases[] = {
      {SpreadsheetFailure::kCannotOpen, FileFinding::kMissing, "", "workbook-missing"},
      {SpreadsheetFailure::kCannotOpen, FileFinding::kNoPermission, "", "workbook-no-permission"},
      {SpreadsheetFailure::kCannotOpen, FileFinding::kFolder, "", "workbook-is-folder"},
      {SpreadsheetFailure::kCannotOpen, FileFinding::kNotAFile, "", "workbook-not-a-file"},
      {SpreadsheetFailure::kCannotOpen, FileFinding::kNone, "", "workbook-unreadable"},
      {SpreadsheetFailure::kNotAWorkbook, FileFinding::kText, "", "not-a-workbook"},
      {SpreadsheetFailure::kNotAWorkbook, FileFinding::kNone, ".xlsx", "not-a-workbook"},
      {SpreadsheetFailure::kUnsupported, FileFinding::kOlderThanExcel5, "Excel 4.0",
       "workbook-too-old"},
      {SpreadsheetFailure::kUnsupported, FileFinding::kNone, "", "workbook-unsupported"},
      {SpreadsheetFailure::kCorrupt, FileFinding::kNone, "", "workbook-damaged"},
      {SpreadsheetFailure::kEncrypted, FileFinding::kNone, "", "workbook-encrypted"},
      {SpreadsheetFailure::kTooLarge, FileFinding::kNone, "", "workbook-too-large"},
      {SpreadsheetFailure::kNotAWorksheet, FileFinding::kNone, "", "not-a-worksheet"},
      {SpreadsheetFailure::kCellValue, FileFinding::kNone, "#N/A", "cell-value"},
      {SpreadsheetFailure::kCellValue, FileFinding::kNone, "=F(1)", "cell-value"},
      {SpreadsheetFailure::kUnavailable, FileFinding::kNone, "", "internal-error"},
      {SpreadsheetFailure::kCallFailed, FileFinding::kNone, "", "internal-error"},
  };
  for (const Case& c : cases) {
    const SpreadsheetError error(c.failure, "described", c.finding, c.found);
    EXPECT_EQ(CodeText(CauseOf(error)), c.code) << c.code << " " << c.found;
  }
  EXPECT_EQ(CellValueCause("#N/A"), Cause::kCellValue);
  EXPECT_EQ(CellValueCause("=VLOOKUP(A1,B:C,2)"), Cause::kCellValueFormula);
  EXPECT_EQ(CellValueCause(""), Cause::kCellValueUnknown);
  using platform::FileError;
  using platform::FileProblem;
  EXPECT_EQ(CauseOf(FileError(FileProblem::kNoSpace, "d")), Cause::kOutputDiskFull);
  EXPECT_EQ(CauseOf(FileError(FileProblem::kForbiddenCharacter, "d", ":")),
            Cause::kOutputForbiddenCharacter);
  EXPECT_EQ(CauseOf(FileError(FileProblem::kForbiddenCharacter, "d", "name.")),
            Cause::kOutputForbiddenCharacterNameEnd);
  EXPECT_EQ(CauseOf(FileError(FileProblem::kOther, "d")), Cause::kOutputFailed);
}

// A file that is no workbook is told of every format the readers read, as
// the reader gives them; a reader that names none leaves the list out.
TEST(Causes, AFileThatIsNoWorkbookIsToldOfTheFormatsRead) {
  const SpreadsheetError error(SpreadsheetFailure::kNotAWorkbook, "described", FileFinding::kNone,
                               ".xlsx .xlsm .xls .ods .xml");
  DetailFacts facts = FactsOf(error);
  facts.file = "a.bin";
  EXPECT_EQ(DetailText(Language::kChinese, CauseOf(error), facts),
            "文件“a.bin”不是Excel工作簿（.xlsx、.xlsm、.xls、.ods或."
            "xml）。请选择填好模板的Excel工作簿。");
  EXPECT_EQ(DetailText(Language::kEnglish, CauseOf(error), facts),
            "'a.bin' is not an Excel workbook (.xlsx, .xlsm, .xls, .ods or .xml). Choose the Excel "
            "workbook that holds the filled template.");
  facts.extensions.clear();
  EXPECT_EQ(DetailText(Language::kChinese, Cause::kNotAWorkbook, facts),
            "文件“a.bin”不是Excel工作簿。请选择填好模板的Excel工作簿。");
  EXPECT_EQ(FactsOf(error).found, "");
}

}  // namespace
}  // namespace tuvo
