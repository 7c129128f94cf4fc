/*
 * Reads the sheet list, the date system flag and the active tab from the workbook part in one
 * streaming pass. The handler tracks nesting depth and the current child of the root, and fills
 * its public result as elements arrive. ReadWorkbookPart then moves that result out. Sheets keep
 * their document order, and their relationship ids are stored without being resolved here.
 */
#include "spreadsheet/xlsx/workbook_part.h"

#include <cstring>

#include "spreadsheet/reading/workbook_limits.h"
#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xml/xml_stream.h"

namespace tuvo::xlsx {
namespace {

// An xsd:unsignedInt with optional surrounding whitespace; false otherwise.
bool ParseUnsigned(const char* text, std::uint64_t& value) {
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Ten digits at most, leading zeros included, keep the sum far below the 64-bit limit. On
  // failure the caller's value is left untouched.
  if (s.empty() || s.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  value = v;
  return true;
}

class WorkbookHandler : public xml::XmlHandler {
 public:
  WorkbookHandler(std::string file_name, std::string part_name)
      : file_name_(std::move(file_name)), part_name_(std::move(part_name)) {}

  void StartElement(xml::Ns ns, std::string_view local,
                    const xml::XmlAttributes& attributes) override {
    // The root is at depth 0, its sections at 1 and their entries at 2. Foreign elements count as
    // well, to stay in step with EndElement.
    const int depth = depth_++;
    if (depth == 0) {
      if (ns != xml::Ns::kMain || local != "workbook") {
        Fail(SpreadsheetFailure::kNotAWorkbook,
             PartPrefix(file_name_, part_name_) + "the package's main document is a <" +
                 std::string(local) + ">, not a spreadsheet workbook");
      }
      return;
    }
    if (ns != xml::Ns::kMain) return;
    if (depth == 1) {
      parent_ = local == "sheets"      ? Parent::kSheets
                : local == "bookViews" ? Parent::kBookViews
                                       : Parent::kOther;
      // A workbookPr without the attribute sets the flag to false.
      if (local == "workbookPr") result.date1904 = IsXmlTrue(attributes.Find("date1904"));
      return;
    }
    if (depth != 2) return;
    if (parent_ == Parent::kSheets && local == "sheet") {
      // Tested before the push, so exactly kMaxSheets sheets are accepted and the next one is
      // refused.
      if (result.sheets.size() == kMaxSheets) {
        Fail(SpreadsheetFailure::kTooLarge, PartPrefix(file_name_, part_name_) +
                                                "the workbook lists more than " +
                                                std::to_string(kMaxSheets) + " sheets");
      }
      WorkbookSheet entry;
      if (const char* name = attributes.Find("name")) entry.name = name;
      // The lookup names the relationships namespace because this id is the prefixed attribute,
      // distinct from the sheet's own sheetId.
      if (const char* id = attributes.Find(xml::Ns::kOfficeRel, "id")) entry.relationship_id = id;
      // An entry lacking a name or id is still added, so positions in the list match the document.
      result.sheets.push_back(std::move(entry));
    } else if (parent_ == Parent::kBookViews && local == "workbookView" && !seen_view_) {
      // Set before activeTab is parsed, so only the first view counts: if its value is missing or
      // malformed, active_tab keeps its default and a second view does not supply one.
      seen_view_ = true;
      std::uint64_t tab = 0;
      if (const char* active = attributes.Find("activeTab");
          active != nullptr && ParseUnsigned(active, tab)) {
        result.active_tab = tab;
      }
    }
  }
  void EndElement(xml::Ns, std::string_view) override {
    // Closing a section clears parent_, so that entries below a foreign sibling, which
    // StartElement passes over, are not read as sheets or views.
    if (--depth_ == 1) parent_ = Parent::kOther;
  }
  void Text(std::string_view) override {}

  WorkbookPart result;

 private:
  enum class Parent { kOther, kSheets, kBookViews };
  std::string file_name_;
  std::string part_name_;
  int depth_ = 0;
  Parent parent_ = Parent::kOther;
  bool seen_view_ = false;
};

}  // namespace

// The match is exact and case-sensitive: "TRUE" or " 1" counts as false, as does a missing
// attribute.
bool IsXmlTrue(const char* value) {
  return value != nullptr && (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0);
}

WorkbookPart ReadWorkbookPart(const zip::ZipPackage& package, std::string_view part,
                              const zip::PackageLimits& limits) {
  auto reader = package.OpenPart(part, limits.For(limits.max_other_part_bytes));
  WorkbookHandler handler(package.file_name(), std::string(part));
  xml::XmlStream::ParseAll(*reader, handler, xml::kSmallPartMarkup);
  // A member of a local object is not moved implicitly on return, so without std::move the sheet
  // list would be copied.
  return std::move(handler.result);
}

}  // namespace tuvo::xlsx
