/*
 * Checks a header row against the template of its invoice kind, and field texts against their byte
 * limits. The header tests start from the template's own texts, change a few cells and pass the
 * result to CheckTemplateHeader, which returns 1 for a match and -1 otherwise. A RecordingUi made
 * anew for each call keeps what would have been shown, so warnings can be counted per call.
 * Expected messages and limits are written out here as literals, so a change to a template, a
 * limit or a wording has to be made here as well.
 */
#include "engine/template_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/causes.h"
#include "engine/messages.h"
#include "support/recording_ui.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

// Builds the cells of a sheet that matches its template. Slot 0 holds the title and slots 1 to N
// the headers, while layout.headers counts from 0, hence the column - 1. Tests can therefore
// change a cell by its sheet column number.
Masterplate MasterplateOf(const SheetTemplate& layout) {
  Masterplate masterplate;
  masterplate[0] = layout.title;
  for (int column = 1; column <= layout.columns(); ++column) {
    masterplate[column] = layout.headers[column - 1];
  }
  return masterplate;
}

TEST(CheckTemplateHeader, AcceptsEachKindsHeaderRowWithoutAMessage) {
  for (const InvoiceKind kind :
       {InvoiceKind::kVatInvoice, InvoiceKind::kFreightInvoice, InvoiceKind::kVehicleInvoice}) {
    Masterplate masterplate = MasterplateOf(SheetOf(kind));
    // Cells right of the template's last column are not compared.
    for (int column = SheetOf(kind).columns() + 1; column < kMasterplateSize; ++column) {
      masterplate[column] = u"extra";
    }
    // A match must be silent: events has to stay empty, not just the list of warnings.
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(kind, masterplate, ui), 1);
    EXPECT_TRUE(ui.events.empty());
  }
}

struct Mismatch {
  const char* what;
  InvoiceKind kind;
  // Column number, counted from 1, and the text that replaces the template's header there. Columns
  // not listed keep the matching text.
  std::vector<std::pair<int, std::u16string>> changes;
};

// The comparison is exact: blanks at either end, full-width letters and variant characters all
// count. The templates themselves differ in such characters, with 帐 in column 4 of the VAT sheet
// and 账 in column 17 of the vehicle sheet, so making the spelling uniform would reject valid
// workbooks. The order of 收款人 and 复核人 also differs between kinds 1 and 2.
TEST(CheckTemplateHeader, WarnsOnceAtTheFirstDifferingColumn) {
  const Mismatch cases[] = {
      {"trailing blank", InvoiceKind::kVatInvoice, {{1, u"单据号 "}}},
      {"leading blank", InvoiceKind::kVatInvoice, {{1, u" 单据号"}}},
      {"empty cell", InvoiceKind::kVatInvoice, {{16, u""}}},
      {"kind 1 column 4 with 账 for 帐", InvoiceKind::kVatInvoice, {{4, u"购方银行账号"}}},
      {"kind 3 column 17 with 帐 for 账", InvoiceKind::kVehicleInvoice, {{17, u"帐号"}}},
      {"kind 1 columns 15 and 16 swapped",
       InvoiceKind::kVatInvoice,
       {{15, u"税率"}, {16, u"金额"}}},
      {"kind 2 with kind 1's order of 复核人 and 收款人",
       InvoiceKind::kFreightInvoice,
       {{14, u"复核人"}, {15, u"收款人"}}},
      {"kind 2 last column", InvoiceKind::kFreightInvoice, {{18, u"金 额"}}},
      {"full-width letters are not folded", InvoiceKind::kVehicleInvoice, {{24, u"限乘人数Ａ"}}},
  };
  for (const Mismatch& c : cases) {
    SCOPED_TRACE(c.what);
    Masterplate masterplate = MasterplateOf(SheetOf(c.kind));
    for (const auto& [column, text] : c.changes) masterplate[column] = text;
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(c.kind, masterplate, ui), -1);
    // Comparing the whole list demands exactly one warning, even where a case changes two columns.
    EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(tuvo::lines::kTemplateMismatch)});
  }
}

// The found headers aligned with the template's: one inserted, deleted or
// swapped column is named alone; other differences column by column, with
// the characters they differ in and spaces marked only where they are.
TEST(CheckTemplateHeader, NamesTheOneColumnThatExplainsEveryDifference) {
  // Insert and delete shift the headers to their right by one column. Swap exchanges the named
  // column with the next one, so it needs a column before the last.
  enum class Edit { kInsert, kDelete, kSwap, kReplace };
  struct Case {
    const char* what;
    InvoiceKind kind;
    Edit edit;
    int column;
    std::u16string text;               // inserted or put in place
    std::vector<std::string> details;  // one per warning of a check, in order
  };
  // Cell names in the details combine the column letter with the header row of the kind: column 4
  // of the VAT sheet is D4, and column 14 of the freight sheet is N2.
  const Case cases[] = {
      {"a column inserted at C",
       InvoiceKind::kVatInvoice,
       Edit::kInsert,
       3,
       u"开票日期",
       {"C列“开票日期”是多出的一列：去掉它以后，其余表头都与“增值税发票数据”模板一致"}},
      {"the last header pushed beyond the template",
       InvoiceKind::kVehicleInvoice,
       Edit::kInsert,
       24,
       u"备注",
       {"X列“备注”是多出的一列"}},
      {"a column deleted at D",
       InvoiceKind::kVatInvoice,
       Edit::kDelete,
       4,
       u"",
       {"缺少“购方银行帐号”一列：它应在D列，从D4起的表头都向左移了一列"}},
      {"two columns swapped",
       InvoiceKind::kFreightInvoice,
       Edit::kSwap,
       14,
       u"",
       {"N2和O2两列的次序颠倒了：N2是“复核人”，O2是“收款人”"}},
      {"账 for 帐",
       InvoiceKind::kVatInvoice,
       Edit::kReplace,
       4,
       u"购方银行账号",
       {"D4应为“购方银行帐号”，实际为“购方银行账号”（其中的“账”应为“帐”）"}},
      {"a trailing space",
       InvoiceKind::kVatInvoice,
       Edit::kReplace,
       1,
       u"单据号 ",
       {"A4应为“单据号”，实际为“单据号[空格]”（多了空格）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SheetTemplate& sheet = SheetOf(c.kind);
    std::vector<std::u16string> found(sheet.headers.begin(), sheet.headers.end());
    // Inserting or erasing invalidates this iterator, so each branch below makes its change to the
    // vector's size last or stops using it afterwards.
    const auto at = found.begin() + (c.column - 1);
    switch (c.edit) {
      case Edit::kInsert:
        found.insert(at, c.text);
        break;
      case Edit::kDelete:
        found.erase(at);
        // An empty text refills the end, because the copy below reads one entry for each template
        // column.
        found.push_back(u"");
        break;
      case Edit::kSwap:
        std::swap(*at, *(at + 1));
        break;
      case Edit::kReplace:
        *at = c.text;
        break;
    }
    Masterplate masterplate;
    masterplate[0] = sheet.title;
    for (int column = 1; column <= sheet.columns(); ++column)
      masterplate[column] = found[column - 1];
    HeaderPlace place{"a.xlsx", "发票"};
    // Only an insertion makes the row longer than the template. With 16 VAT headers and one
    // inserted at column 3, the old 16th header becomes the 17th entry; it has no template column,
    // so it is passed as after_last.
    if (found.size() > static_cast<std::size_t>(sheet.columns())) {
      place.after_last = found[static_cast<std::size_t>(sheet.columns())];
    }
    // Each case is explained by a single column, so asking for every column must give the same
    // single warning as asking for the first.
    for (const bool each_column : {false, true}) {
      RecordingUi ui;
      EXPECT_EQ(CheckTemplateHeader(c.kind, masterplate, ui, place, each_column), -1);
      ASSERT_EQ(ui.shown.size(), c.details.size());
      for (std::size_t i = 0; i < c.details.size(); ++i) {
        EXPECT_NE(ui.shown[i].detail.find(c.details[i]), std::string::npos) << ui.shown[i].detail;
        // A space is shown as [空格] in these messages, never as the symbol ␣.
        EXPECT_EQ(ui.shown[i].detail.find("␣"), std::string::npos);
        EXPECT_EQ(ui.shown[i].code, "header-mismatch");
      }
    }
  }
}

TEST(CheckTemplateHeader, PointsAtTheFullOrHalfWidthFormOfACharacter) {
  // The expected text comes first and the found text second; the hint names the found character,
  // then the wanted one.
  EXPECT_EQ(messages::DifferingCharacters(Language::kChinese, "金额（元）", "金额(元)"),
            "（其中的“(”应为“（”（全角）；其中的“)”应为“）”（全角））");
  EXPECT_EQ(messages::DifferingCharacters(Language::kEnglish, "A(1)", "A（1)"),
            " (its '（' should be '(', the half-width form)");
  // One extra character gives no hint, just as equal texts give none.
  EXPECT_EQ(messages::DifferingCharacters(Language::kChinese, "购方名称", "购买方名称"), "");
  EXPECT_EQ(messages::DifferingCharacters(Language::kChinese, "单据号", "单据号"), "");
}

TEST(CheckTemplateHeader, RefusesAnUnknownKindWithoutAMessage) {
  // 0 and 4 lie just outside the kinds 1 to 3.
  for (const int kind : {0, 4, -1}) {
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(static_cast<InvoiceKind>(kind), Masterplate{}, ui), -1);
    EXPECT_TRUE(ui.events.empty());
  }
}

// The byte limits of every column, typed from the template tables.
struct LimitTable {
  InvoiceKind kind;
  std::vector<int> limits;  // columns 1 to N
};

// A limit of 0 means the column has no limit, so 100,000 bytes pass there. Elsewhere the limit
// itself is allowed: column 1 of the VAT sheet takes 20 bytes and refuses 21. Empty text passes in
// every column.
TEST(CheckFieldLength, PassesExactlyTheLimitAndFailsOneByteMore) {
  const LimitTable tables[] = {
      {InvoiceKind::kVatInvoice, {20, 100, 0, 100, 100, 240, 8, 8, 0, 100, 40, 32, 0, 0, 0, 0}},
      {InvoiceKind::kFreightInvoice,
       {30, 10, 8, 80, 20, 80, 20, 80, 20, 0, 0, 0, 0, 16, 16, 0, 20, 0}},
      {InvoiceKind::kVehicleInvoice,
       {30, 12, 8, 72, 22, 20, 40, 60, 32, 50, 36, 32, 60, 23, 0, 40, 40, 80, 80, 0, 0, 0, 8, 12}},
  };
  for (const LimitTable& table : tables) {
    // The typed table sets how many columns are checked, so a column added to a template needs an
    // entry here to be covered.
    for (int column = 1; column <= static_cast<int>(table.limits.size()); ++column) {
      const int limit = table.limits[column - 1];
      SCOPED_TRACE(std::string(SheetOf(table.kind).name) + " column " + std::to_string(column));
      EXPECT_EQ(FieldLimit(table.kind, column), limit);
      EXPECT_TRUE(CheckFieldLength(table.kind, "", column));
      if (limit == 0) {
        EXPECT_TRUE(CheckFieldLength(table.kind, std::string(100'000, 'x'), column));
      } else {
        EXPECT_TRUE(CheckFieldLength(table.kind, std::string(limit, 'x'), column));
        EXPECT_FALSE(CheckFieldLength(table.kind, std::string(limit + 1, 'x'), column));
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::testing
