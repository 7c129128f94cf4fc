#include "spreadsheet/workbook_formats.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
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

// The first MiB of a file that starts as XML does, for a namespace that
// comes after a long prolog or comment; empty for other files.
std::string LongerHead(const std::string& path) {
  constexpr std::size_t kXmlHeadBytes = 1u << 20;
  platform::InputFile file;
  std::string head(kXmlHeadBytes, '\0');
  std::size_t n = 0;
  if (!file.Open(path)) return {};
  while (n < head.size()) {
    const std::int64_t got = file.Read(head.data() + n, head.size() - n);
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  head.resize(n);
  std::string_view rest = head;
  if (rest.rfind("\xEF\xBB\xBF", 0) == 0) rest.remove_prefix(3);
  const std::size_t start = rest.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || rest[start] != '<') return {};
  return head;
}

// The ASCII characters of a head that starts as UTF-16 XML does (a byte
// order mark, or '<' beside a zero byte), or nothing.
std::optional<std::string> Utf16Ascii(std::span<const unsigned char> head) {
  if (head.size() < 4) return std::nullopt;
  const bool bom = (head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF);
  const bool bare = (head[0] == '<' && head[1] == 0) || (head[0] == 0 && head[1] == '<');
  if (!bom && !bare) return std::nullopt;
  std::string ascii;
  for (std::size_t i = bom ? 2 : 0; i < head.size(); ++i) {
    if (head[i] != 0 && head[i] < 0x80) ascii.push_back(static_cast<char>(head[i]));
  }
  return ascii;
}

// By its namespace: in the head, after a long prolog or comment, or in a
// file saved as UTF-16 (which the reader then refuses with that cause).
bool RecogniseXmlss(FileHead& head) {
  const std::span<const unsigned char> bytes = head.bytes();
  if (xmlss::LooksLikeXmlSpreadsheet(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    return true;
  }
  if (const std::optional<std::string> ascii = Utf16Ascii(bytes)) {
    return xmlss::LooksLikeXmlSpreadsheet(*ascii);
  }
  return bytes.size() >= kFileHeadBytes && xmlss::LooksLikeXmlSpreadsheet(LongerHead(head.path()));
}

OpenedWorkbook OpenXmlss(FileHead& head) { return {xmlss::OpenXmlSpreadsheet(head.path())}; }

constexpr std::string_view kXlsxExtensions[] = {".xlsx", ".xlsm"};
constexpr std::string_view kXlsExtensions[] = {".xls"};
constexpr std::string_view kOdsExtensions[] = {".ods"};
constexpr std::string_view kXmlssExtensions[] = {".xml"};

constexpr WorkbookFormat kFormats[] = {
    {"Office Open XML workbook", "Office Open XML 工作簿", kXlsxExtensions, true, "PK",
     RecogniseXlsx, OpenXlsx},
    {"Excel 97-2003 workbook", "Excel 97-2003 工作簿", kXlsExtensions, true, "D0 CF 11 E0",
     RecogniseXls, OpenXls},
    {"OpenDocument spreadsheet", "OpenDocument 电子表格", kOdsExtensions, true, "PK", RecogniseOds,
     OpenOds},
    {"XML Spreadsheet 2003", "Excel 2003 XML 电子表格", kXmlssExtensions, false, "<",
     RecogniseXmlss, OpenXmlss},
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

std::shared_ptr<zip::ZipPackage> FileHead::Package() {
  if (!package_) package_ = zip::ZipPackage::OpenFile(path_, path_);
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

std::string AllExtensions() {
  std::string list;
  for (const WorkbookFormat& format : kFormats) {
    for (const std::string_view extension : format.extensions) {
      if (!list.empty()) list += ' ';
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
