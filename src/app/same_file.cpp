/*
 * Compares two paths as absolute text first, which also works for files that do not exist yet, and
 * then asks the file system.
 */
#include "app/same_file.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace tuvo::app {

bool IsSameFile(const QString& a, const QString& b) {
  if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath()) {
    return true;
  }
  // Links, hard links included, to one existing file.
  std::error_code error;
  // With an error_code, equivalent() returns false on a failure instead of throwing.
  return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                     std::filesystem::path(QFile::encodeName(b).toStdString()),
                                     error);
}

}  // namespace tuvo::app
