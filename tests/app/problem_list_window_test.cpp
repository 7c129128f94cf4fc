// The problem list window and its model over the in-memory sheet: the rows
// and columns the view shows, copying the chosen rows, saving the list,
// checking again, and a long list of which the view asks only the rows it
// shows.
#include "app/problem_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dialog/sheet_with_mistakes.h"
#include "scripted_seams.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "support/sheet_reading.h"

using tuvo::app::ProblemListModel;
using tuvo::app::ProblemListWindow;
using tuvo::dialog::CheckFindings;
using tuvo::dialog::ProblemList;
using tuvo::testing::FakeSpreadsheet;

namespace {

// Records the rows the view asks for.
class CountingModel : public ProblemListModel {
 public:
  using ProblemListModel::ProblemListModel;
  // Overrides what the view calls for each cell and role, notes the row and passes the request on,
  // so the view behaves as with the plain model.
  QVariant data(const QModelIndex& index, int role) const override {
    // A set keeps a row once however many columns and roles are asked for, so its size is the
    // number of distinct rows and its last element the highest.
    asked.insert(index.row());
    return ProblemListModel::data(index, role);
  }
  // Mutable because data() is const in the model interface.
  mutable std::set<int> asked;
};

}  // namespace

// Each test builds its own window over the list that init() makes from the sheet with mistakes.
// That sheet yields three findings: problems at B5 and A7 and a piece of advice at O6, and the row
// numbers used below refer to that order. The chooser and the boxes are members that init() does
// not renew, so scripted answers and recorded notices would carry over to later tests; only the
// saving test uses them.
class ProblemListWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fake_ = std::make_unique<FakeSpreadsheet>();
    tuvo::testing::FillSheetWithMistakes(*fake_);
    // The factory is handed over twice: once to run the check now, and once for the list to open
    // the workbook again when the clerk checks again.
    list_ = std::make_unique<ProblemList>(CheckFindings("/srv/发票/十二月.xlsx", fake_->Factory()),
                                          fake_->Factory());
  }

  void showsTheNameTheVerdictAndOneRowPerFinding() {
    ProblemListWindow window(*list_, chooser_, boxes_);
    QCOMPARE(window.windowTitle(), QStringLiteral("问题列表"));
    QCOMPARE(window.name_label()->text(), QStringLiteral("十二月.xlsx"));
    QCOMPARE(window.verdict_label()->text(), QStringLiteral("不能转换：2个问题，1条建议"));
    const QAbstractItemModel* model = window.table()->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 4);
    QStringList titles;
    for (int c = 0; c < 4; ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({QStringLiteral("单元格"), QStringLiteral("表头"),
                                  QStringLiteral("问题"), QStringLiteral("怎么改")}));
    QStringList cells;
    for (int r = 0; r < 3; ++r) cells << model->index(r, 0).data().toString();
    // The two problems come before the advice, although O6 lies above A7 in the sheet.
    QCOMPARE(cells,
             QStringList({QStringLiteral("B5"), QStringLiteral("A7"), QStringLiteral("O6")}));
    // Row 2, column 2 is the problem text of the third finding. It is compared with the list's own
    // text, so the wording may change without breaking this test.
    QCOMPARE(model->index(2, 2).data().toString(),
             QString::fromStdString(list_->Text(2, ProblemList::kProblem)));
    QCOMPARE(window.recheck_button()->text(), QStringLiteral("重新检查"));
    QCOMPARE(window.copy_button()->text(), QStringLiteral("复制"));
    QCOMPARE(window.save_button()->text(), QStringLiteral("保存为表格…"));
    QCOMPARE(window.close_button()->text(), QStringLiteral("关闭"));
    QVERIFY(window.isSizeGripEnabled());
  }

  void copiesTheSelectedRowsOrEveryRow() {
    ProblemListWindow window(*list_, chooser_, boxes_);
    window.table()->selectRow(2);
    // Select without Clear adds row 0 to the row 2 already selected, and Rows extends the one
    // index over all columns.
    window.table()->selectionModel()->select(
        window.table()->model()->index(0, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.copy_button()->click();
    // The rows were picked as 2, then 0, yet the expected text is that of {0, 2}.
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(list_->CopyText({0, 2})));
    window.table()->clearSelection();
    window.copy_button()->click();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(list_->CopyText({0, 1, 2})));
  }

  void savesTheListWhereTheClerkChose() {
    tuvo::testing::ScratchDir dir;
    const QString path = QString::fromStdString(dir.File("检查.xlsx"));
    // The answers are taken front to back: the first click saves into the scratch folder, the
    // second into a folder that was never made, so that saving fails.
    chooser_.save_answers = {path, QString::fromStdString(dir.File("no folder/a.xlsx"))};
    ProblemListWindow window(*list_, chooser_, boxes_);
    window.save_button()->click();
    QCOMPARE(chooser_.suggested_names, QStringList{QStringLiteral("十二月-检查结果.xlsx")});
    // Read back through the real file factory, not the fake, so the file on disk is what gets
    // checked.
    tuvo::testing::OpenSheet saved =
        tuvo::testing::OpenActiveSheet(tuvo::FileSpreadsheetFactory(), path.toStdString());
    // One header row and three findings make four rows, so row 4 holds the third finding, O6.
    QCOMPARE(saved.Rows(), 4);
    QCOMPARE(saved.Cell(4, 1), std::string("O6"));
    QVERIFY(boxes_.notices.isEmpty());
    window.save_button()->click();  // a folder that does not exist: the clerk is told
    QCOMPARE(boxes_.notices.size(), 1);
    QVERIFY(boxes_.notices[0].startsWith(QStringLiteral("无法保存")));
  }

  void checksAgainAfterTheWorkbookWasSaved() {
    ProblemListWindow window(*list_, chooser_, boxes_);
    // SetCell takes row, then column: (5, 2) is B5 and (7, 1) is A7, the two problems. The advice
    // at O6 is left, so three rows become one.
    fake_->SetCell(5, 2, u"购方一");
    fake_->SetCell(7, 1, u"N3");
    window.recheck_button()->click();
    QCOMPARE(window.table()->model()->rowCount(), 1);
    QCOMPARE(window.verdict_label()->text(), QStringLiteral("可以转换（1条建议）"));
  }

  // 100,000 findings open at once: the view asks for the rows in sight only.
  void aLongListIsAskedOnlyForTheRowsInSight() {
    tuvo::dialog::WorkbookCheck check;
    check.workbook = "big.xlsx";
    for (int i = 0; i < 100000; ++i) {
      // The check is filled by hand instead of run over a sheet. The cells go from O5 to O100004,
      // as i + 5 with i up to 99999.
      check.findings.push_back({true, "O" + std::to_string(i + 5), "金额", "金额不符!",
                                "amount-differs", "金额不符。请核对。"});
    }
    // Nothing here derives the tallies from the findings, so this number has to match the loop's
    // count.
    check.advice = 100000;
    check.documents = 100000;
    // The factory is empty because this list is never checked again.
    ProblemList list(std::move(check), {});
    ProblemListWindow window(list, chooser_, boxes_);
    CountingModel counting(list);
    // Swapped in before the window is shown, so that the requests made while painting go through
    // the counting model. The view does not take ownership of it.
    window.table()->setModel(&counting);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.table()->scrollToBottom();
    // Lets the repaint after the scroll happen; the rows at the end would otherwise not have been
    // asked for yet.
    QApplication::processEvents();
    QVERIFY(!counting.asked.empty());
    // The limit leaves room for the first and the last screenful, while a view that measured every
    // row would ask for 100,000.
    QVERIFY2(counting.asked.size() < 400, qPrintable(QString::number(counting.asked.size())));
    // The set is ordered, so its last element is the highest row asked for; 99999 shows that the
    // end of the list was really reached.
    QCOMPARE(*counting.asked.rbegin(), 99999);
  }

 private:
  std::unique_ptr<FakeSpreadsheet> fake_;
  std::unique_ptr<ProblemList> list_;
  tuvo::testing::ScriptedChooser chooser_;
  tuvo::testing::ObservedBoxes boxes_;
};

QTEST_MAIN(ProblemListWindowTest)
#include "problem_list_window_test.moc"
