// The file chooser the main dialog asks for a path. The program uses the
// file-open dialog; tests answer in its place.
#pragma once

#include <QString>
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
};

// The file-open dialog both choosers show: one filter "All Files(*.*)" that
// matches every file, no default suffix, and a name that does not exist yet is
// accepted as well.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* owner);

// Asks through MakeOpenFileDialog, modally to `owner`.
class OpenFileChooser : public FileChooser {
 public:
  std::optional<QString> ChooseFile(QWidget* owner) override;
};

}  // namespace tuvo::app
