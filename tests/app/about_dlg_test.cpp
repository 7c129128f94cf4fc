// The About box: its texts, icon and layout, and every way of closing it.
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/dialog_units.h"

using tuvo::app::CAboutDlg;
using tuvo::app::DialogFont;
using tuvo::app::DialogUnits;

// Builds a real CAboutDlg in each case and looks at it from outside: first its texts, icon and
// geometry without showing it, then the ways of closing it. The closing cases come from a table
// that pairs a way with the result code the finished signal must carry. QTest calls the _data slot
// first and then runs the test slot once for each row, so every row gets a new dialog.
class AboutDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void showsNameVersionNoticeAndIcon() {
    CAboutDlg about;
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 Tuvo"));
    QCOMPARE(about.version_label()->text(), QStringLiteral("Tuvo\uFF0C1.0 版"));
    QCOMPARE(about.version_label()->textFormat(), Qt::PlainText);
    QVERIFY(!about.notice_label()->text().isEmpty());
    QCOMPARE(about.ok_button()->text(), QStringLiteral("确定"));
    QVERIFY(about.ok_button()->isDefault());
    QVERIFY(!about.icon_label()->pixmap().isNull());
    QVERIFY(!about.windowIcon().isNull());

    // Expected pixels are computed from the dialog font rather than written down, so the check
    // does not depend on the machine's font metrics.
    const DialogUnits du(DialogFont());
    QCOMPARE(about.size(), du.Size(170, 62));
    QCOMPARE(about.icon_label()->geometry(), du.Rect(14, 14, 21, 20));
    QCOMPARE(about.version_label()->geometry(), du.Rect(42, 14, 114, 8));
    QCOMPARE(about.notice_label()->geometry(), du.Rect(42, 26, 114, 8));
    QCOMPARE(about.ok_button()->geometry(), du.Rect(113, 41, 50, 14));
  }

  void closesWithOkEscAndTheCloseBox_data() {
    QTest::addColumn<int>("way");  // 0: OK, 1: Enter, 2: Esc, 3: close box
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << 0 << int(QDialog::Accepted);
    QTest::newRow("Enter") << 1 << int(QDialog::Accepted);
    QTest::newRow("Esc") << 2 << int(QDialog::Rejected);
    QTest::newRow("close box") << 3 << int(QDialog::Rejected);
  }
  void closesWithOkEscAndTheCloseBox() {
    QFETCH(int, way);
    QFETCH(int, result);
    CAboutDlg about;
    QSignalSpy finished(&about, &QDialog::finished);
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    switch (way) {
      case 0:
        QTest::mouseClick(about.ok_button(), Qt::LeftButton);
        break;
      case 1:
        // The key goes to the dialog itself, not to a button, so Accepted shows that Enter reaches
        // the default button.
        QTest::keyClick(&about, Qt::Key_Return);
        break;
      case 2:
        QTest::keyClick(&about, Qt::Key_Escape);
        break;
      default:
        about.close();
        break;
    }
    QVERIFY(!about.isVisible());
    // This also guards the next line: with no signal recorded the test stops here, before front()
    // is called on an empty list.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.front().front().toInt(), result);
  }
};

QTEST_MAIN(AboutDlgTest)
#include "about_dlg_test.moc"
