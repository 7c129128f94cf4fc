#include "cli/workbook_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "spreadsheet/workbook_formats.h"

namespace tuvo::cli {
namespace {

namespace fs = std::filesystem;

// Appends the workbooks of `folder` in name order, found in `sub_folder` of
// the folder given; false when it cannot be read.
bool AddFolder(const fs::path& folder, bool recursive, const fs::path& sub_folder,
               std::vector<FoundWorkbook>& out) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : it) {
    std::error_code kind_error;
    if (entry.is_directory(kind_error)) {
      if (recursive && !entry.is_symlink(kind_error)) folders.push_back(entry.path());
    } else if (IsWorkbookName(platform::Utf8Of(entry.path().filename()))) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files)
    out.push_back({platform::Utf8Of(file), platform::Utf8Of(sub_folder)});
  for (const fs::path& sub : folders) AddFolder(sub, recursive, sub_folder / sub.filename(), out);
  return true;
}

}  // namespace

bool IsWorkbookName(const std::string& name) {
  if (name.rfind("~$", 0) == 0) return false;
  return HasFolderExtension(name);
}

std::vector<FoundWorkbook> FindWorkbooks(const std::vector<std::string>& paths, bool recursive) {
  std::vector<FoundWorkbook> workbooks;
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(platform::PathOf(path), error)) {
      std::vector<FoundWorkbook> inside;
      if (AddFolder(platform::PathOf(path), recursive, {}, inside) && !inside.empty()) {
        workbooks.insert(workbooks.end(), inside.begin(), inside.end());
        continue;
      }
    }
    workbooks.push_back({path, {}});
  }
  return workbooks;
}

std::vector<std::string> ExpandWorkbooks(const std::vector<std::string>& paths, bool recursive) {
  std::vector<std::string> workbooks;
  for (FoundWorkbook& found : FindWorkbooks(paths, recursive))
    workbooks.push_back(std::move(found.path));
  return workbooks;
}

}  // namespace tuvo::cli
