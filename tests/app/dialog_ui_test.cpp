// The conversion run's user interface in the dialog: warnings become boxes,
// the fault box carries the trace as its details, progress moves the bar.
#include "app/dialog_ui.h"

#include <QProgressBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "engine/messages.h"

using tuvo::app::DialogUserInterface;

namespace {

// Checks DialogUserInterface against a real QProgressBar and a recorder in place of the message
// boxes. The recorder flattens each box into one string with | between its parts, so a sequence of
// boxes, order included, is compared with a single list. Calls are made as a run would make them:
// trace lines first, then the warning they belong to.
class RecordedBoxes : public tuvo::app::MessageBoxes {
 public:
  void ShowWarning(const QString& text, const QString& detail, const QString& trace) override {
    shown << text + "|" + detail + "|" + trace;
  }
  void ShowSummary(QWidget*, const QString& text) override { shown << "summary|" + text; }
  QStringList shown;
};

}  // namespace

class DialogUiTest : public QObject {
  Q_OBJECT

 private slots:
  void eachWarningIsShownAtOnceWithItsDetailAndTheTraceBeforeIt() {
    QProgressBar bar;
    RecordedBoxes boxes;
    DialogUserInterface ui(bar, boxes);
    QCOMPARE(ui.language(), tuvo::Language::kChinese);
    ui.ShowWarning({"请检查表格第7行购方名称是否填写!", "name-missing", "B7单元格为空。"});
    // Both trace lines must come back joined by a newline in the next warning. The warning before
    // them has an empty third field.
    ui.Trace("cell C7 holds #N/A");
    ui.Trace("second cause");
    ui.ShowWarning({std::string(tuvo::messages::kFault), "cell-value", "C7单元格的值是错误值#N/A。"});
    QCOMPARE(boxes.shown,
             QStringList({QStringLiteral("请检查表格第7行购方名称是否填写!|B7单元格为空。|"),
                          QString::fromUtf8(tuvo::messages::kFault) +
                              QStringLiteral("|C7单元格的值是错误值#N/A。|cell C7 holds #N/A\nsecond cause")}));
  }

  void progressMovesTheBarWithinItsRange() {
    QProgressBar bar;
    bar.setRange(0, 10);
    bar.setValue(0);
    RecordedBoxes boxes;
    DialogUserInterface ui(bar, boxes);
    ui.SetProgressStep(1);
    for (int i = 0; i < 9; ++i) ui.StepProgress();
    QCOMPARE(bar.value(), 9);
    ui.SetProgressPosition(10);
    QCOMPARE(bar.value(), 10);
    // One more step at the maximum must leave the bar at 10.
    ui.StepProgress();
    QCOMPARE(bar.value(), 10);
    ui.SetProgressStep(3);
    ui.SetProgressPosition(4);
    // Setting a position keeps the step: 4 + 3 = 7.
    ui.StepProgress();
    QCOMPARE(bar.value(), 7);
  }
};

QTEST_MAIN(DialogUiTest)
#include "dialog_ui_test.moc"
