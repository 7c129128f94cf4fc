/*
 * Checks the two tests a sheet's texts go through: the header row against the template of its
 * kind, and each field against its limit in bytes. Header cases start from a masterplate built out
 * of the test sheets and change single cells; the result is 1 for a match and -1 otherwise, and a
 * RecordingUi shows whether the user was told. Length cases compare the limits with a table typed
 * here, so that a changed limit in the engine is noticed.
 */
#include "engine/template_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/messages.h"
#include "support/recording_ui.h"
#include "support/test_sheets.h"

namespace tuvo::testing {
namespace {

// Index 0 holds the title and indexes 1 to N the header cells, so column numbers serve as indexes;
// the headers list itself starts at 0.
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
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(kind, masterplate, ui), 1);
    // The whole event list must be empty, not just the warnings.
    EXPECT_TRUE(ui.events.empty());
  }
}

struct Mismatch {
  const char* what;
  InvoiceKind kind;
  // Column numbers with the texts that replace the right ones.
  std::vector<std::pair<int, std::u16string>> changes;
};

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
    // Headers are compared character by character: an added blank, a similar character or a
    // full-width letter is enough to fail.
    for (const auto& [column, text] : c.changes) masterplate[column] = text;
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(c.kind, masterplate, ui), -1);
    // One warning in all, even where two swapped columns both differ.
    EXPECT_EQ(ui.warnings, std::vector<std::string>{std::string(messages::kTemplateMismatch)});
  }
}

TEST(CheckTemplateHeader, RefusesAnUnknownKindWithoutAMessage) {
  // The values just outside the known kinds 1 to 3, and a negative one.
  for (const int kind : {0, 4, -1}) {
    RecordingUi ui;
    EXPECT_EQ(CheckTemplateHeader(static_cast<InvoiceKind>(kind), Masterplate{}, ui), -1);
    EXPECT_TRUE(ui.events.empty());
  }
}

// The byte limits of every column, typed from the template tables.
struct LimitTable {
  InvoiceKind kind;
  // 0 means that the column has no limit.
  std::vector<int> limits;  // columns 1 to N
};

TEST(CheckFieldLength, PassesExactlyTheLimitAndFailsOneByteMore) {
  const LimitTable tables[] = {
      {InvoiceKind::kVatInvoice, {20, 100, 0, 100, 100, 240, 8, 8, 0, 100, 40, 32, 0, 0, 0, 0}},
      {InvoiceKind::kFreightInvoice,
       {30, 10, 8, 80, 20, 80, 20, 80, 20, 0, 0, 0, 0, 16, 16, 0, 20, 0}},
      {InvoiceKind::kVehicleInvoice,
       {30, 12, 8, 72, 22, 20, 40, 60, 32, 50, 36, 32, 60, 23, 0, 40, 40, 80, 80, 0, 0, 0, 8, 12}},
  };
  for (const LimitTable& table : tables) {
    for (int column = 1; column <= static_cast<int>(table.limits.size()); ++column) {
      // Columns count from 1 and the vector from 0.
      const int limit = table.limits[column - 1];
      SCOPED_TRACE(std::string(SheetOf(table.kind).name) + " column " + std::to_string(column));
      EXPECT_EQ(FieldLimit(table.kind, column), limit);
      EXPECT_TRUE(CheckFieldLength(table.kind, "", column));
      if (limit == 0) {
        // A length far above the largest limit in the tables, 240, shows that 0 is not taken as a
        // limit of no bytes.
        EXPECT_TRUE(CheckFieldLength(table.kind, std::string(100'000, 'x'), column));
      } else {
        // Each x is one byte, so the string's length is its size in bytes.
        EXPECT_TRUE(CheckFieldLength(table.kind, std::string(limit, 'x'), column));
        EXPECT_FALSE(CheckFieldLength(table.kind, std::string(limit + 1, 'x'), column));
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::testing
