/*
 * Asks for paths through modal Qt file dialogs and shows a finished file in the desktop's file
 * manager. The two open choosers share one dialog setup, the multiple-file one changing only its
 * file mode. Cancelling gives an empty result, and an accepted dialog without a usable name is
 * treated the same way, so callers need only one check.
 */
#include "app/file_chooser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "dialog/dialog_words.h"

namespace tuvo::app {

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(QString());
  // Qt takes the pattern from the last parentheses, so the added (*) decides what is listed, and
  // names without a dot match as well.
  dialog->setNameFilter(QString::fromUtf8(dialog::words::kFileFilter) + QStringLiteral(" (*)"));
  return dialog;
}

std::unique_ptr<QFileDialog> MakeOpenFilesDialog(QWidget* owner) {
  std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(owner);
  // Replaces the AnyFile mode set by MakeOpenFileDialog, so names that do not exist are no longer
  // accepted here.
  dialog->setFileMode(QFileDialog::ExistingFiles);
  return dialog;
}

QStringList OpenFileChooser::ChooseFiles(QWidget* owner) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFilesDialog(owner);
  if (dialog->exec() != QDialog::Accepted) return {};
  QStringList files = dialog->selectedFiles();
  files.removeAll(QString());
  return files;
}

std::optional<QString> OpenFileChooser::ChooseFile(QWidget* owner) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(owner);
  if (dialog->exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) {
    return std::nullopt;
  }
  return files.first();
}

std::optional<QString> OpenFileChooser::ChooseSaveFile(QWidget* owner,
                                                       const QString& suggested_name) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Added by Qt when the typed name has no suffix, so "result" is returned as "result.xlsx".
  dialog.setDefaultSuffix(QStringLiteral("xlsx"));
  dialog.setNameFilter(QString::fromUtf8(dialog::words::kWorkbookFilter));
  dialog.selectFile(suggested_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return files.first();
}

void OpenFileChooser::OpenFolderOf(const QString& file) {
  // The desktop's file manager selects the file when it offers the
  // FileManager1 interface; otherwise the folder is opened.
  const QString uri =
      QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
  const QString dbus_send = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
  // With --print-reply, dbus-send waits for the answer, so exit code 0 means that the file manager
  // took the call and not merely that it was sent. The wait blocks the calling thread, for up to
  // about 3 seconds if no answer comes. An error reply, a timeout or a failure to start gives a
  // nonzero result and leads to the fallback below.
  if (!dbus_send.isEmpty() &&
      QProcess::execute(
          dbus_send,
          {QStringLiteral("--session"), QStringLiteral("--print-reply"),
           QStringLiteral("--reply-timeout=3000"),
           QStringLiteral("--dest=org.freedesktop.FileManager1"),
           QStringLiteral("--type=method_call"), QStringLiteral("/org/freedesktop/FileManager1"),
           QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
           QStringLiteral("array:string:") + uri, QStringLiteral("string:")}) == 0) {
    return;
  }
  // Opens the containing folder without selecting the file; absolutePath drops the file name, so
  // the file itself is not launched.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

}  // namespace tuvo::app
