// The workbooks a command was given: files as they are, folders as the
// workbooks inside them.
#pragma once

#include <string>
#include <vector>

namespace tuvo::cli {

// True for a name ending in the extension of a format taken from folders
// (spreadsheet/workbook_formats.h: .xlsx, .xlsm, .xls or .ods, any case) that is
// not the owner file a spreadsheet program keeps beside an open workbook ("~$...").
bool IsWorkbookName(const std::string& name);

// Each of `paths` that names a folder is replaced by the workbooks in it
// (IsWorkbookName), in name order, and with `recursive` those of its
// sub-folders too; any other path is kept as given, so that a missing file is
// reported by the run. A folder that cannot be read or holds no workbook is
// kept as given too: the run then says that it is a folder, not a workbook.
// XML Spreadsheet 2003 files are not taken from folders: .xml is the name of
// the documents written.
// A symbolic link found in a folder is taken only when the file it names is
// inside that folder: other links are left out, each as a pair of the link
// and the folder given into `left_out`, if given.
struct LeftOut {
  std::string link;
  std::string folder;
};
std::vector<std::string> ExpandWorkbooks(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<LeftOut>* left_out = nullptr);

// As ExpandWorkbooks, each workbook with the sub-folder it was found in,
// relative to the folder given ("" for a workbook given itself or found in
// the folder given; "二月/北京" two levels down).
struct FoundWorkbook {
  std::string path;
  std::string sub_folder;
};
std::vector<FoundWorkbook> FindWorkbooks(const std::vector<std::string>& paths, bool recursive,
                                         std::vector<LeftOut>* left_out = nullptr);

}  // namespace tuvo::cli
