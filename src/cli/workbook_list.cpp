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

// True when `path`, links followed, is inside `root` (a canonical folder).
bool Inside(const fs::path& path, const fs::path& root) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return false;
  const auto [end, at] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return end == root.end() && at != real.end();
}

struct Walk {
  fs::path root;      // the folder given, canonical
  std::string given;  // as it was given
  bool recursive;
  std::vector<LeftOut>* left_out;
};

// Appends the workbooks of `folder` in name order; false when it cannot be read.
bool AddFolder(const fs::path& folder, const Walk& walk, std::vector<std::string>& out) {
  const bool recursive = walk.recursive;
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
      if (entry.is_symlink(kind_error) && !Inside(entry.path(), walk.root)) {
        if (walk.left_out) walk.left_out->push_back({platform::Utf8Of(entry.path()), walk.given});
        continue;
      }
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) out.push_back(platform::Utf8Of(file));
  for (const fs::path& sub : folders) AddFolder(sub, walk, out);
  return true;
}

}  // namespace

bool IsWorkbookName(const std::string& name) {
  if (name.rfind("~$", 0) == 0) return false;
  return HasFolderExtension(name);
}

std::vector<std::string> ExpandWorkbooks(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<LeftOut>* left_out) {
  std::vector<std::string> workbooks;
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(platform::PathOf(path), error)) {
      std::vector<std::string> inside;
      Walk walk{fs::canonical(platform::PathOf(path), error), path, recursive, left_out};
      if (!error && AddFolder(platform::PathOf(path), walk, inside) && !inside.empty()) {
        workbooks.insert(workbooks.end(), inside.begin(), inside.end());
        continue;
      }
    }
    workbooks.push_back(path);
  }
  return workbooks;
}

}  // namespace tuvo::cli
