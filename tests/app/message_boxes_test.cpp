// The real message boxes: captions, buttons, icon, owner and detailed text, and
// that the modal ones return once the user closes them.
#include "app/message_boxes.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "when_shown.h"

using tuvo::app::MakeSummaryBox;
using tuvo::app::MakeWarningBox;
using tuvo::app::ModalMessageBoxes;
using tuvo::testing::WhenShown;

class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void aWarningHasNoOwnerTheWarningIconAndOkOnly() {
    const auto box =
        MakeWarningBox(QStringLiteral("请检查表格模板是否出错!"), QString(), QString());
    QCOMPARE(box->windowTitle(), QStringLiteral("警告!"));
    QCOMPARE(box->text(), QStringLiteral("请检查表格模板是否出错!"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY(!box->iconPixmap().isNull());
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QVERIFY(box->parentWidget() == nullptr);
    QVERIFY(box->detailedText().isEmpty());
    QVERIFY(box->informativeText().isEmpty());
    QCOMPARE(box->textFormat(), Qt::PlainText);
  }

  void theDetailStandsBelowTheTextWrappedAndTheTraceBehindTheButton() {
    const QString detail = QStringLiteral(
        "C7单元格（“金额”）的值是错误值#N/A，无法转换。请改正该单元格的公式或内容，保存后再转换。");
    const auto box = MakeWarningBox(QStringLiteral("文件读写失败!"), detail,
                                    QStringLiteral("cell C7 holds #N/A"));
    QCOMPARE(box->text(), QStringLiteral("文件读写失败!"));
    QCOMPARE(box->informativeText(), detail);
    QCOMPARE(box->detailedText(), QStringLiteral("cell C7 holds #N/A"));
    QCOMPARE(box->windowTitle(), QStringLiteral("警告!"));
    box->show();
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(label != nullptr);
    QVERIFY(label->wordWrap());
    // A long detail wraps onto several lines instead of widening the box past the screen.
    QVERIFY(label->width() >= 400);
    QVERIFY(label->height() > label->fontMetrics().height() * 2);
    QVERIFY(box->width() < 900);
  }

  void theSummaryIsOwnedByTheDialog() {
    QWidget owner;
    const auto box = MakeSummaryBox(&owner, QStringLiteral("转换成功!"));
    QCOMPARE(box->windowTitle(), QStringLiteral("提醒"));
    QCOMPARE(box->parentWidget(), &owner);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
  }

  void modalBoxesReturnWhenClosed() {
    ModalMessageBoxes boxes;
    QStringList seen;
    WhenShown<QMessageBox> first([&](QMessageBox* box) {
      seen << box->windowTitle() + box->text() + box->informativeText() + box->detailedText();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    boxes.ShowWarning(QStringLiteral("w"), QStringLiteral("i"), QStringLiteral("d"));
    QWidget owner;
    WhenShown<QMessageBox> second([&](QMessageBox* box) {
      seen << box->windowTitle() + box->text();
      box->button(QMessageBox::Ok)->click();
    });
    boxes.ShowSummary(&owner, QStringLiteral("s"));
    QCOMPARE(seen, QStringList({QStringLiteral("警告!wid"), QStringLiteral("提醒s")}));
  }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
