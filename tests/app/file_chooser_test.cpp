// The file-open dialog behind both choosers.
#include "app/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "when_shown.h"

using tuvo::app::MakeOpenFileDialog;
using tuvo::app::MakeOpenFilesDialog;
using tuvo::app::OpenFileChooser;
using tuvo::testing::WhenShown;

class FileChooserTest : public QObject {
  Q_OBJECT

 private slots:
  // The workbook chooser's dialog is the same, selecting several files.
  void isAnOpenDialogForEveryFileName_data() {
    QTest::addColumn<bool>("several");
    QTest::newRow("one file") << false;
    QTest::newRow("several files") << true;
  }
  void isAnOpenDialogForEveryFileName() {
    QFETCH(bool, several);
    QWidget owner;
    const auto dialog = several ? MakeOpenFilesDialog(&owner) : MakeOpenFileDialog(&owner);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), several ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    QVERIFY(dialog->defaultSuffix().isEmpty());
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All Files(*.*) (*)")});
    QCOMPARE(dialog->parentWidget(), &owner);
  }

  // The name is typed into the dialog's file name box, as a user does, with
  // that box holding the keyboard focus or not. (QFileDialog::selectFile
  // leaves the box alone once it has the focus, which it gets when the window
  // is activated: whether that had happened when the answer came depended on
  // the machine's load, and the empty box made "Open" enter the folder and
  // leave the dialog open for ever.)
  void returnsTheChosenPathEvenIfItDoesNotExist_data() {
    QTest::addColumn<bool>("focused");
    QTest::newRow("name box without the focus") << false;
    QTest::newRow("name box with the focus") << true;
  }
  void returnsTheChosenPathEvenIfItDoesNotExist() {
    QFETCH(bool, focused);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("新 文件"));
    QWidget owner;
    OpenFileChooser chooser;
    bool still_open = false;
    WhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) {
        if (focused) name->setFocus();
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own "Open" button does
      }
      still_open = dialog->isVisible();
      if (still_open) dialog->reject();  // fail below instead of waiting for ever
    });
    const std::optional<QString> chosen = chooser.ChooseFile(&owner);
    QVERIFY(!still_open);
    QCOMPARE(chosen, std::optional<QString>(path));
  }

  void returnsNothingWhenCancelled() {
    QWidget owner;
    OpenFileChooser chooser;
    WhenShown<QFileDialog> answer([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(chooser.ChooseFile(&owner), std::optional<QString>());
    WhenShown<QFileDialog> again([](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(chooser.ChooseFiles(&owner).isEmpty());
  }

  // The names typed into the name box as the dialog writes a selection of
  // several ("a" "b"), or one name alone.
  void returnsEveryChosenPath_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one") << QStringList{QStringLiteral("一月.xlsx")};
    QTest::newRow("three") << QStringList{QStringLiteral("一月.xlsx"), QStringLiteral("二 月.xls"),
                                          QStringLiteral("三月.ods")};
  }
  void returnsEveryChosenPath() {
    QFETCH(QStringList, names);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (const QString& name : names) {
      paths << QDir(dir.path()).filePath(name);
      QFile file(paths.back());
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget owner;
    OpenFileChooser chooser;
    bool still_open = false;
    WhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) {
        name->setFocus();
        name->setText(paths.size() == 1 ? paths.first()
                                        : QLatin1Char('"') + paths.join(QStringLiteral("\" \"")) +
                                              QLatin1Char('"'));
        static_cast<QDialog*>(dialog)->accept();
      }
      still_open = dialog->isVisible();
      if (still_open) dialog->reject();
    });
    const QStringList chosen = chooser.ChooseFiles(&owner);
    QVERIFY(!still_open);
    QCOMPARE(chosen, paths);
  }
};

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"
