#include "spreadsheet/workbook_formats.h"

#include <string>
#include <utility>
#include <vector>

#include "spreadsheet/ods/ods_workbook.h"
#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xls/compound_file.h"
#include "spreadsheet/xls/xls_workbook.h"
#include "spreadsheet/xlsx/xlsx_workbook.h"
#include "spreadsheet/xmlss/xmlss_workbook.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo {
namespace {

// A zip package that is no OpenDocument spreadsheet is taken for an Office
// Open XML workbook; one that holds neither is said to be a zip without a
// workbook.
bool RecogniseXlsx(FileHead& head) {
  return head.IsZip() && !ods::IsOpenDocumentSpreadsheet(*head.Package());
}

OpenedWorkbook OpenXlsx(FileHead& head) {
  try {
    return {xlsx::OpenXlsxWorkbook(head.Package()), kMaxRows, kMaxColumns};
  } catch (const SpreadsheetError& error) {
    if (error.code() != SpreadsheetFailure::kNotAWorkbook ||
        error.finding() != FileFinding::kNone) {
      throw;
    }
    throw SpreadsheetError(error.code(), error.description(), FileFinding::kZip);
  }
}

bool RecogniseOds(FileHead& head) {
  return head.IsZip() && ods::IsOpenDocumentSpreadsheet(*head.Package());
}

OpenedWorkbook OpenOds(FileHead& head) { return {ods::OpenOdsWorkbook(head.Package())}; }

// Excel 97-2003 and 5.0/95 workbooks and encrypted Office documents are
// compound files; the .xls reader tells them apart.
bool RecogniseXls(FileHead& head) { return xls::CompoundFile::HasSignature(head.bytes()); }

OpenedWorkbook OpenXls(FileHead& head) {
  return {xls::OpenXlsWorkbook(head.path()), kMaxXlsRows, kMaxXlsColumns};
}

bool RecogniseXmlss(FileHead& head) {
  return xmlss::LooksLikeXmlSpreadsheet(
      std::string_view(reinterpret_cast<const char*>(head.bytes().data()), head.bytes().size()));
}

OpenedWorkbook OpenXmlss(FileHead& head) { return {xmlss::OpenXmlSpreadsheet(head.path())}; }

constexpr std::string_view kXlsxExtensions[] = {".xlsx", ".xlsm"};
constexpr std::string_view kXlsExtensions[] = {".xls"};
constexpr std::string_view kOdsExtensions[] = {".ods"};
constexpr std::string_view kXmlssExtensions[] = {".xml"};

constexpr WorkbookFormat kFormats[] = {
    {"Office Open XML workbook", kXlsxExtensions, true, "PK", RecogniseXlsx, OpenXlsx},
    {"Excel 97-2003 workbook", kXlsExtensions, true, "D0 CF 11 E0", RecogniseXls, OpenXls},
    {"OpenDocument spreadsheet", kOdsExtensions, true, "PK", RecogniseOds, OpenOds},
    {"XML Spreadsheet 2003", kXmlssExtensions, false, "<", RecogniseXmlss, OpenXmlss},
};

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = name[name.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

FileHead::FileHead(const std::string& path, std::span<const unsigned char> bytes)
    : path_(path), bytes_(bytes) {}

FileHead::~FileHead() = default;

bool FileHead::IsZip() const {
  return bytes_.size() >= 4 && bytes_[0] == 'P' && bytes_[1] == 'K' &&
         ((bytes_[2] == 3 && bytes_[3] == 4) || (bytes_[2] == 5 && bytes_[3] == 6) ||
          (bytes_[2] == 7 && bytes_[3] == 8));
}

std::shared_ptr<xlsx::ZipPackage> FileHead::Package() {
  if (!package_) package_ = xlsx::ZipPackage::OpenFile(path_, path_);
  return package_;
}

std::span<const WorkbookFormat> WorkbookFormats() { return kFormats; }

bool HasFolderExtension(std::string_view name) {
  for (const WorkbookFormat& format : kFormats) {
    if (!format.in_folders) continue;
    for (const std::string_view extension : format.extensions) {
      if (EndsWithNoCase(name, extension)) return true;
    }
  }
  return false;
}

std::string FolderExtensionList() {
  std::string list;
  for (const WorkbookFormat& format : kFormats) {
    if (!format.in_folders) continue;
    for (const std::string_view extension : format.extensions) {
      if (!list.empty()) list += ", ";
      list += extension;
    }
  }
  return list;
}

std::string StartsOfWorkbooks() {
  // One entry per way of starting, in the order of the rows: "PK (.xlsx, .xlsm, .ods)".
  std::vector<std::pair<std::string_view, std::string>> starts;
  for (const WorkbookFormat& format : kFormats) {
    auto entry = starts.begin();
    while (entry != starts.end() && entry->first != format.starts_with) ++entry;
    if (entry == starts.end()) entry = starts.insert(entry, {format.starts_with, {}});
    for (const std::string_view extension : format.extensions) {
      if (!entry->second.empty()) entry->second += ", ";
      entry->second += extension;
    }
  }
  std::string text;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (i > 0) text += i + 1 == starts.size() ? " or " : ", ";
    text += std::string(starts[i].first) + " (" + starts[i].second + ")";
  }
  return text;
}

}  // namespace tuvo
