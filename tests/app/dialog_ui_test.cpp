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

class RecordedBoxes : public tuvo::app::MessageBoxes {
 public:
  void ShowWarning(const QString& text, const QString& details) override {
    shown << text + "|" + details;
  }
  void ShowSummary(QWidget*, const QString& text) override { shown << "summary|" + text; }
  QStringList shown;
};

const std::string kFault(tuvo::messages::kFault);
const QString kFaultText = QString::fromUtf8(tuvo::messages::kFault);

}  // namespace

class DialogUiTest : public QObject {
  Q_OBJECT

 private slots:
  void warningsAreShownAtOnce() {
    QProgressBar bar;
    RecordedBoxes boxes;
    DialogUserInterface ui(bar, boxes);
    ui.ShowWarning("请检查表格第7行购方名称是否填写!");
    QCOMPARE(boxes.shown, QStringList{QStringLiteral("请检查表格第7行购方名称是否填写!|")});
    ui.Finish();
    QCOMPARE(boxes.shown.size(), 1);
  }

  void theFaultBoxShowsTheTracedCauses_data() {
    QTest::addColumn<QStringList>("events");  // "w:<text>", "fault", "t:<trace>"
    QTest::addColumn<int>("shown_before_finish");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("cause traced after the message")
        << QStringList{"fault", "t:cell C7 holds #N/A", "t:the file was closed"} << 0
        << QStringList{kFaultText + "|cell C7 holds #N/A\nthe file was closed"};
    QTest::newRow("cause traced before the message")
        << QStringList{"t:the file is not a workbook", "fault"} << 0
        << QStringList{kFaultText + "|the file is not a workbook"};
    QTest::newRow("no cause") << QStringList{"fault"} << 0 << QStringList{kFaultText + "|"};
    QTest::newRow("a writer's warning, then a fault while closing")
        << QStringList{"w:too long", "fault", "t:close failed"} << 1
        << QStringList{"too long|", kFaultText + "|close failed"};
    QTest::newRow("a warning after a fault shows the fault first")
        << QStringList{"fault", "t:cause", "w:next"} << 2
        << QStringList{kFaultText + "|cause", "next|"};
  }
  void theFaultBoxShowsTheTracedCauses() {
    QFETCH(QStringList, events);
    QFETCH(int, shown_before_finish);
    QFETCH(QStringList, expected);
    QProgressBar bar;
    RecordedBoxes boxes;
    DialogUserInterface ui(bar, boxes);
    for (const QString& event : events) {
      if (event == QLatin1String("fault")) {
        ui.ShowWarning(kFault);
      } else if (event.startsWith(QLatin1String("t:"))) {
        ui.Trace(event.mid(2).toStdString());
      } else {
        ui.ShowWarning(event.mid(2).toStdString());
      }
    }
    QCOMPARE(boxes.shown.size(), shown_before_finish);
    ui.Finish();
    QCOMPARE(boxes.shown, expected);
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
    ui.StepProgress();
    QCOMPARE(bar.value(), 10);
    ui.SetProgressStep(3);
    ui.SetProgressPosition(4);
    ui.StepProgress();
    QCOMPARE(bar.value(), 7);
  }
};

QTEST_MAIN(DialogUiTest)
#include "dialog_ui_test.moc"
