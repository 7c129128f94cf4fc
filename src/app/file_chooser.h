// The file chooser the main dialog asks for a path, and the file manager it
// opens on a folder. The program uses the system's dialogs; tests answer in
// their place.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tuvo::app {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The full path the user chose, or nothing when the user cancelled.
  virtual std::optional<QString> ChooseFile(QWidget* owner) = 0;
  // The workbook chooser's dialog, taking several files at once: the full
  // paths chosen, in the dialog's order; empty when the user cancelled.
  virtual QStringList ChooseFiles(QWidget* owner) = 0;
  // Where to save a workbook (.xlsx): a save dialog proposing
  // `suggested_name` in the folder last used; asks before replacing a file.
  virtual std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& suggested_name) = 0;
  // The file manager on the folder of `file`, with the file selected where
  // the desktop offers it.
  virtual void OpenFolderOf(const QString& file) = 0;
};

// The file-open dialog both choosers show: one filter "All Files(*.*)" that
// matches every file, no default suffix, and a name that does not exist yet is
// accepted as well.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner);
// The same dialog selecting several existing files at once (Ctrl and Shift in
// its list); Qt's dialog takes only existing files in this mode.
std::unique_ptr<QFileDialog> MakeOpenFilesDialog(QWidget* owner);

// Asks through MakeOpenFileDialog, modally to `owner`.
class OpenFileChooser : public FileChooser {
 public:
  std::optional<QString> ChooseFile(QWidget* owner) override;
  QStringList ChooseFiles(QWidget* owner) override;
  std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& suggested_name) override;
  void OpenFolderOf(const QString& file) override;
};

}  // namespace tuvo::app
