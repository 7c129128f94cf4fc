// The workbook formats the readers read, one row each: its name, the file
// name extensions it goes by, how a file is recognised as one (by its
// content, never by its name) and how it is opened. Opening a file, the
// folder filter of the command line, its help and the "not a workbook"
// details all come from these rows; a new format is a new row and its reader.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/spreadsheet_port.h"

namespace tuvo::zip {
class ZipPackage;
}

namespace tuvo {

// How many of a file's first bytes recognising it starts from.
inline constexpr std::size_t kFileHeadBytes = 2048;

// What recognising a file looks at: its first bytes and, for a zip package,
// the package, opened once on first use and handed on to its reader.
class FileHead {
 public:
  FileHead(const std::string& path, std::span<const unsigned char> bytes);
  ~FileHead();
  const std::string& path() const { return path_; }
  std::span<const unsigned char> bytes() const { return bytes_; }
  bool IsZip() const;
  // Opens the zip package on first use; raises SpreadsheetError as the
  // package does.
  std::shared_ptr<zip::ZipPackage> Package();

 private:
  const std::string& path_;
  std::span<const unsigned char> bytes_;
  std::shared_ptr<zip::ZipPackage> package_;
};

// A workbook as a reader opened it, with what the guards of
// file_spreadsheet.cpp check for it.
struct OpenedWorkbook {
  std::unique_ptr<Workbook> book;
  // The sheet's size, which calls for a cell outside it fail against; 0 for
  // the readers that check cells themselves (those keeping a text_grid.h).
  std::int32_t max_rows = 0;
  std::int32_t max_columns = 0;
};

struct WorkbookFormat {
  std::string_view name;          // "Office Open XML workbook"
  std::string_view chinese_name;  // "Office Open XML 工作簿"
  // The extensions it goes by, as a user sees them; the first is its own.
  std::span<const std::string_view> extensions;
  // Taken from a folder given to the command line. XML Spreadsheet 2003
  // files are not: .xml is also the name of the documents written.
  bool in_folders;
  // How its files begin, for the "not a workbook" details ("PK").
  std::string_view starts_with;
  bool (*recognise)(FileHead& head);
  OpenedWorkbook (*open)(FileHead& head);
};

// Every format, in the order a file is tried against them.
std::span<const WorkbookFormat> WorkbookFormats();

// True for a name ending in an extension of a format taken from folders
// (any case).
bool HasFolderExtension(std::string_view name);

// The extensions of the formats taken from folders, for usage texts:
// ".xlsx, .xlsm, .xls, .ods".
std::string FolderExtensionList();

// The extensions of every format, separated by spaces, for the "not a
// workbook" details: ".xlsx .xlsm .xls .ods .xml".
std::string AllExtensions();

// How the files of every format begin, for the "not a workbook" details:
// "PK (.xlsx, .xlsm, .ods), ...".
std::string StartsOfWorkbooks();

}  // namespace tuvo
