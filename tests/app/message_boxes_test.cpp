// The real message boxes: captions, buttons, icon, owner and detailed text, and
// that the modal ones return once the user closes them.
#include "app/message_boxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "when_shown.h"

using tuvo::app::FindingsButton;
using tuvo::app::MakeSummaryBox;
using tuvo::app::MakeWarningBox;
using tuvo::app::ModalMessageBoxes;
using tuvo::app::OpenFolderButton;
using tuvo::testing::WhenShown;

// Builds boxes with MakeWarningBox and MakeSummaryBox and reads their properties back, while two
// tests run ModalMessageBoxes for real. A modal call does not return until its box is closed, so a
// WhenShown object has to be set up before the call; its callback receives the open box and closes
// it by key or click. What the callbacks record, and the answer the call gives, is compared after
// the call has returned. The Chinese literals are exact expectations, so a changed caption has to
// be changed here too.
class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void aWarningHasNoOwnerTheWarningIconAndOkOnly() {
    const auto box =
        MakeWarningBox(QStringLiteral("请检查表格模板是否出错!"), QString(), QString());
    QCOMPARE(box->windowTitle(), QStringLiteral("警告!"));
    QCOMPARE(box->text(), QStringLiteral("请检查表格模板是否出错!"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // The enum above says which icon was asked for; a pixmap that is not null shows there is a
    // picture to draw.
    QVERIFY(!box->iconPixmap().isNull());
    // Comparing the whole flag set, not testing for Ok, also fails when a further standard button
    // is added.
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QVERIFY(box->parentWidget() == nullptr);
    QVERIFY(box->detailedText().isEmpty());
    QVERIFY(box->informativeText().isEmpty());
    // With Qt's automatic format, a cell value that looks like markup would be rendered instead of
    // shown as it is.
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
    // Showing the box makes Qt lay it out; the sizes read below mean nothing before that.
    box->show();
    // This object name is internal to QMessageBox, not public API, so the lookup is checked for
    // null before the label is used.
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    QVERIFY(label != nullptr);
    QVERIFY(label->wordWrap());
    // A long detail wraps onto several lines instead of widening the box past the screen.
    QVERIFY(label->width() >= 400);
    // An unwrapped line is about one font height tall, so more than two heights shows that the
    // text really wrapped and that the flag is not merely set.
    QVERIFY(label->height() > label->fontMetrics().height() * 2);
    QVERIFY(box->width() < 900);
  }

  void theSummaryIsOwnedByTheDialog() {
    // Declared before box and so destroyed after it: the parent must outlive the box that points
    // to it.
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
      // The four texts are joined without separators, so one that is missing or in the wrong place
      // changes the result: caption, "w", "i" and "d" give "警告!wid".
      seen << box->windowTitle() + box->text() + box->informativeText() + box->detailedText();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    boxes.ShowWarning(QStringLiteral("w"), QStringLiteral("i"), QStringLiteral("d"), QString());
    QWidget owner;
    WhenShown<QMessageBox> second([&](QMessageBox* box) {
      seen << box->windowTitle() + box->text();
      box->button(QMessageBox::Ok)->click();
    });
    boxes.ShowSummary(&owner, QStringLiteral("s"), QString(), QString());
    // Exactly two entries also shows that each callback ran once, for its own box.
    QCOMPARE(seen, QStringList({QStringLiteral("警告!wid"), QStringLiteral("提醒s")}));
  }
  // What else the check found stands below the detail, with the button that
  // opens the list; the first line stays the warning's own.
  void aWarningCountsTheOtherFindingsWithTheListButton() {
    const QString more = QStringLiteral("另外还有4个问题、2条建议");
    const auto box = MakeWarningBox(QStringLiteral("请检查表格第5行购方名称是否填写!"),
                                    QStringLiteral("B5单元格为空。"), QString(), more);
    QCOMPARE(box->text(), QStringLiteral("请检查表格第5行购方名称是否填写!"));
    QCOMPARE(box->informativeText(), QStringLiteral("B5单元格为空。\n\n") + more);
    QAbstractButton* list = FindingsButton(*box);
    QVERIFY(list != nullptr);
    QCOMPARE(list->text(), QStringLiteral("查看全部问题"));
    // The list button is a custom one, so the standard buttons still report Ok alone.
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // Without a count there is no list button. The temporary box lives until the end of the full
    // expression, so the lookup inside it is valid.
    QVERIFY(FindingsButton(*MakeWarningBox(QStringLiteral("w"), QString(), QString())) == nullptr);
  }

  void theSummaryOffersTheFolderAndTheAdvice() {
    QWidget owner;
    const auto plain = MakeSummaryBox(&owner, QStringLiteral("转换成功!"));
    QVERIFY(FindingsButton(*plain) == nullptr);
    QVERIFY(plain->informativeText().isEmpty());
    // The folder button is present even without advice, unlike the findings button, which needs
    // the advice text.
    QCOMPARE(OpenFolderButton(*plain)->text(), QStringLiteral("打开所在文件夹"));
    const QString advice = QStringLiteral("检查发现3条建议：开票软件可能拒收其中的发票");
    const QString totals = QStringLiteral("共3张发票、6行商品；金额合计54842.00，税额合计3461.46");
    const auto box = MakeSummaryBox(&owner, QStringLiteral("转换成功!"), totals, advice);
    QCOMPARE(box->text(), QStringLiteral("转换成功!"));
    QCOMPARE(box->informativeText(), totals + QStringLiteral("\n\n") + advice);
    // The same accessor finds the button on both kinds of box although its caption differs from
    // the warning's "查看全部问题".
    QCOMPARE(FindingsButton(*box)->text(), QStringLiteral("查看建议"));
    QVERIFY(OpenFolderButton(*box) != nullptr);
  }

  // The modal boxes say which button closed them.
  void modalBoxesAnswerWithTheButtonPressed() {
    ModalMessageBoxes boxes;
    QWidget owner;
    {
      // Each block scopes its own watcher, so it is gone before the next box opens. The last
      // argument "m" must not be empty, or there would be no button to click.
      WhenShown<QMessageBox> press([](QMessageBox* box) { FindingsButton(*box)->click(); });
      QVERIFY(boxes.ShowWarning(QStringLiteral("w"), QString(), QString(), QStringLiteral("m")));
    }
    {
      // QMessageBox obeys Esc only when it has an escape button. Without one beside the list
      // button the box would stay open and ShowWarning would not return.
      WhenShown<QMessageBox> press([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
      QVERIFY(!boxes.ShowWarning(QStringLiteral("w"), QString(), QString(), QStringLiteral("m")));
    }
    {
      WhenShown<QMessageBox> press([](QMessageBox* box) { FindingsButton(*box)->click(); });
      QCOMPARE(boxes.ShowSummary(&owner, QStringLiteral("s"), QString(), QStringLiteral("a")),
               tuvo::dialog::BoxAnswer::kShowFindings);
    }
    {
      WhenShown<QMessageBox> press([](QMessageBox* box) { OpenFolderButton(*box)->click(); });
      QCOMPARE(boxes.ShowSummary(&owner, QStringLiteral("s"), QString(), QString()),
               tuvo::dialog::BoxAnswer::kOpenFolder);
    }
    {
      // Advice is passed so that all three buttons are present, and Ok must still not be taken for
      // either of the others.
      WhenShown<QMessageBox> press([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
      QCOMPARE(boxes.ShowSummary(&owner, QStringLiteral("s"), QString(), QStringLiteral("a")),
               tuvo::dialog::BoxAnswer::kClosed);
    }
  }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
