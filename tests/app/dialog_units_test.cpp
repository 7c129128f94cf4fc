// Dialog units: rounding as Windows rounds, and measures that follow the font.
#include "app/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using tuvo::app::DialogFont;
using tuvo::app::DialogUnits;

class DialogUnitsTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsWithRoundingToNearest() {
    const DialogUnits du(6, 13);  // base units of a 9 point font at 96 dots per inch
    QCOMPARE(du.X(4), 6);
    QCOMPARE(du.X(55), 83);    // 82.5
    QCOMPARE(du.X(301), 452);  // 451.5
    QCOMPARE(du.Y(8), 13);
    QCOMPARE(du.Y(14), 23);  // 22.75
    QCOMPARE(du.Y(11), 18);  // 17.875
    // 73 * 6 / 4 = 109.5 goes up to 110, while 122 * 13 / 8 = 198.25 goes down to 198.
    QCOMPARE(du.Rect(73, 122, 50, 14), QRect(110, 198, 75, 23));
    QCOMPARE(du.Size(0, 0), QSize(0, 0));
  }

  void measuresTheFontAsAverageLetterWidthAndHeight() {
    const QFont font = DialogFont();
    QCOMPARE(font.pointSize(), 9);
    const QFontMetrics metrics(font);
    const DialogUnits du(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // There are 52 letters, so dividing by 26 gives twice the average; adding 1 and halving rounds
    // it. An advance of 338 gives 13, then 7.
    QCOMPARE(du.base_width(), (letters / 26 + 1) / 2);
    QCOMPARE(du.base_height(), metrics.ascent() + metrics.descent());
  }

  void aLargerFontGivesALargerLayout() {
    QFont large = DialogFont();
    large.setPointSize(18);
    const DialogUnits normal(DialogFont());
    const DialogUnits big(large);
    QVERIFY(big.base_width() > normal.base_width());
    QVERIFY(big.base_height() > normal.base_height());
    QVERIFY(big.X(301) > normal.X(301));
    QVERIFY(big.Y(158) > normal.Y(158));
  }

  // A window of its own opens no larger than the screen (at 150 % the
  // problem list asks for more than a small screen has).
  void aWindowFitsTheScreen() {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize fitted = tuvo::app::WithinScreen(nullptr, QSize(100000, 100000));
    QVERIFY(fitted.width() <= room.width() && fitted.height() <= room.height());
    QVERIFY(fitted.width() > room.width() / 2);
    QCOMPARE(tuvo::app::WithinScreen(nullptr, QSize(200, 100)), QSize(200, 100));
  }
};

QTEST_MAIN(DialogUnitsTest)
#include "dialog_units_test.moc"
