// The file-open dialog behind both choosers.
#include "app/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "when_shown.h"

using tuvo::app::MakeOpenFileDialog;
using tuvo::app::OpenFileChooser;
using tuvo::testing::WhenShown;

// Covers the file dialog at two levels: the factory's settings, read without showing it, and the
// chooser that runs it and turns the outcome into an optional path. Running the dialog blocks, so
// the handler that answers it is set up before ChooseFile is called. Cancelling must give an empty
// optional, not an empty string.
class FileChooserTest : public QObject {
  Q_OBJECT

 private slots:
  void isAnOpenDialogForEveryFileName() {
    QWidget owner;
    const auto dialog = MakeOpenFileDialog(&owner);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QVERIFY(dialog->defaultSuffix().isEmpty());
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("All Files(*.*) (*)")});
    QCOMPARE(dialog->parentWidget(), &owner);
  }

  void returnsTheChosenPathEvenIfItDoesNotExist() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("新 文件"));
    QWidget owner;
    OpenFileChooser chooser;
    WhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      dialog->selectFile(path);
      // QFileDialog declares its accept() protected, so the call goes through the public QDialog
      // one; being virtual, it still runs QFileDialog's version.
      static_cast<QDialog*>(dialog)->accept();  // as the dialog's own "Open" button does
    });
    QCOMPARE(chooser.ChooseFile(&owner), std::optional<QString>(path));
  }

  void returnsNothingWhenCancelled() {
    QWidget owner;
    OpenFileChooser chooser;
    WhenShown<QFileDialog> answer([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(chooser.ChooseFile(&owner), std::optional<QString>());
  }
};

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"
