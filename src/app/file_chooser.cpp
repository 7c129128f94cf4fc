/*
 * Builds the file-open dialog, runs it modally and reduces the outcome to one path or nothing, so
 * a cancelled dialog and an empty selection look alike to the caller.
 */
#include "app/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

#include "engine/messages.h"

namespace tuvo::app {

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner) {
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // The output path is chosen here too and may not exist yet, which ExistingFile would refuse.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setDefaultSuffix(QString());
  dialog->setNameFilter(QString::fromUtf8(messages::kFileFilter) + QStringLiteral(" (*)"));
  return dialog;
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

}  // namespace tuvo::app
