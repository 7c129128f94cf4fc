/*
 * Expands the paths of a command into one flat list of workbooks. A folder is walked into a list
 * of its own, which joins the result only when the walk succeeded and found something; otherwise
 * the path itself is added. The levels of one walk share the canonical root, against which links
 * are tested, and the list of links left out.
 */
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
  // canonical() fails when the target of a link is missing, so a dangling link counts as outside.
  if (error) return false;
  // Compared name by name, not as text: with the root /a/b, the file /a/bc/x.xls differs at "bc"
  // and is outside. The root itself does not count as inside, since no name of `real` is left
  // after it.
  const auto [end, at] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return end == root.end() && at != real.end();
}

// The folder given and where links found in it are reported.
struct Walk {
  fs::path root;      // the folder given, canonical
  std::string given;  // as it was given
  std::vector<LeftOut>* left_out;
};

// Appends the workbooks of `folder` in name order, found in `sub_folder` of
// the folder given; false when it cannot be read.
bool AddFolder(const fs::path& folder, bool recursive, const fs::path& sub_folder, const Walk& walk,
               std::vector<FoundWorkbook>& out) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : it) {
    std::error_code kind_error;
    if (entry.is_directory(kind_error)) {
      // is_directory() follows links, so linked folders arrive here too; they are not entered,
      // which keeps a link to a parent folder from making the walk endless.
      if (recursive && !entry.is_symlink(kind_error)) folders.push_back(entry.path());
    } else if (IsWorkbookName(platform::Utf8Of(entry.path().filename()))) {
      if (entry.is_symlink(kind_error) && !Inside(entry.path(), walk.root)) {
        if (walk.left_out) walk.left_out->push_back({platform::Utf8Of(entry.path()), walk.given});
        continue;
      }
      files.push_back(entry.path());
    }
  }
  // The iterator promises no order. The files of a folder come first, then its sub-folders, each
  // with its own files before anything deeper.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files)
    out.push_back({platform::Utf8Of(file), platform::Utf8Of(sub_folder)});
  for (const fs::path& sub : folders)
    AddFolder(sub, recursive, sub_folder / sub.filename(), walk, out);
  return true;
}

}  // namespace

bool IsWorkbookName(const std::string& name) {
  if (name.rfind("~$", 0) == 0) return false;
  return HasFolderExtension(name);
}

std::vector<FoundWorkbook> FindWorkbooks(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<LeftOut>* left_out) {
  std::vector<FoundWorkbook> workbooks;
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(platform::PathOf(path), error)) {
      std::vector<FoundWorkbook> inside;
      const Walk walk{fs::canonical(platform::PathOf(path), error), path, left_out};
      if (!error && AddFolder(platform::PathOf(path), recursive, {}, walk, inside) &&
          !inside.empty()) {
        workbooks.insert(workbooks.end(), inside.begin(), inside.end());
        continue;
      }
    }
    workbooks.push_back({path, {}});
  }
  return workbooks;
}

std::vector<std::string> ExpandWorkbooks(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<LeftOut>* left_out) {
  std::vector<std::string> workbooks;
  for (FoundWorkbook& found : FindWorkbooks(paths, recursive, left_out))
    workbooks.push_back(std::move(found.path));
  return workbooks;
}

}  // namespace tuvo::cli
