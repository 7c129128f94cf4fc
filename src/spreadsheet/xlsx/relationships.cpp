/*
 * Turns a part's relationships XML into a list that can be searched by kind or by id.
 * ReadRelationships works out the name of the .rels part, opens it under a size limit and parses
 * it with a handler that classifies each type and resolves targets to part names. A target_part
 * left empty marks a relationship that leads to no part in the package, and the search by kind
 * passes over it.
 */
#include "spreadsheet/xlsx/relationships.h"

#include <algorithm>
#include <cstring>

#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xml/xml_stream.h"

namespace tuvo::xlsx {
namespace {

constexpr std::string_view kTransitionalTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kStrictTypes =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// Gives -1 for a character that is no hex digit, which PercentDecode takes as a sign to leave the
// '%' as it stands.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes %XX escapes of a URI reference.
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow the '%': in "a%2" the test is 3 < 3, so the '%' is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%41" this is 4 * 16 + 1 = 65, the letter A; i then moves by two here and by one in
        // the loop, past the whole escape.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

class RelationshipsHandler : public xml::XmlHandler {
 public:
  RelationshipsHandler(std::string_view source_part, std::string file_name, std::string part_name)
      : source_part_(source_part),
        file_name_(std::move(file_name)),
        part_name_(std::move(part_name)) {}

  void StartElement(xml::Ns ns, std::string_view local,
                    const xml::XmlAttributes& attributes) override {
    // The depth before this element: 0 for the root, 1 for its children. It is raised before any
    // return below, because EndElement lowers it for ignored elements too.
    const int depth = depth_++;
    if (depth == 0) {
      if (local != "Relationships") {
        Fail(SpreadsheetFailure::kCorrupt, PartPrefix(file_name_, part_name_) +
                                               "the root element is <" + std::string(local) +
                                               ">, expected <Relationships>");
      }
      return;
    }
    if (depth != 1 || local != "Relationship" ||
        (ns != xml::Ns::kPackageRel && ns != xml::Ns::kNone))
      return;
    const char* id = attributes.Find("Id");
    const char* type = attributes.Find("Type");
    const char* target = attributes.Find("Target");
    const char* mode = attributes.Find("TargetMode");
    // An entry lacking one of these three attributes is dropped without an error; the others are
    // still read.
    if (id == nullptr || type == nullptr || target == nullptr) return;
    Relationship relationship;
    relationship.id = id;
    relationship.type = type;
    relationship.kind = ClassifyRelationshipType(type);
    // Only the exact word "External" leaves target_part empty without looking at the target. Any
    // other mode is resolved as a part name, after CheckTarget has bounded the text that
    // ResolveTarget will split.
    if (mode == nullptr || std::strcmp(mode, "External") != 0) {
      CheckTarget(id, target);
      relationship.target_part = ResolveTarget(source_part_, target);
    }
    relationships.push_back(std::move(relationship));
  }
  void EndElement(xml::Ns, std::string_view) override { --depth_; }
  void Text(std::string_view) override {}

  std::vector<Relationship> relationships;

 private:
  // Works on the target as written, before unescaping. Both kinds of slash count, since
  // ResolveTarget turns '\\' into '/'; 255 of them pass and 256 are refused, even when some of the
  // segments between them are empty.
  void CheckTarget(const char* id, std::string_view target) const {
    std::string cause;
    if (target.size() > kMaxTargetBytes) {
      cause = "a target of " + std::to_string(target.size()) + " bytes, more than the " +
              std::to_string(kMaxTargetBytes) + " a target may have";
    } else if (std::count(target.begin(), target.end(), '/') +
                   std::count(target.begin(), target.end(), '\\') >=
               static_cast<std::ptrdiff_t>(kMaxTargetSegments)) {
      cause = "a target of more than " + std::to_string(kMaxTargetSegments) + " path segments";
    } else {
      return;
    }
    Fail(SpreadsheetFailure::kTooLarge,
         PartPrefix(file_name_, part_name_) + "relationship \"" + Excerpt(id) + "\" has " + cause);
  }

  std::string source_part_;
  std::string file_name_;
  std::string part_name_;
  int depth_ = 0;
};

}  // namespace

// Only the text after one of the two standard prefixes is matched against the full list of names.
// A type shorter than a prefix is no problem, since substr stops at its end and the comparison
// simply fails.
RelationshipKind ClassifyRelationshipType(std::string_view type) {
  std::string_view name;
  if (type.substr(0, kTransitionalTypes.size()) == kTransitionalTypes) {
    name = type.substr(kTransitionalTypes.size());
  } else if (type.substr(0, kStrictTypes.size()) == kStrictTypes) {
    name = type.substr(kStrictTypes.size());
  } else {
    // Outside the standard prefixes the last segment counts only for macro sheets, so an unknown
    // URI ending in "/worksheet" stays kOther.
    const std::size_t slash = type.rfind('/');
    name = slash == std::string_view::npos ? type : type.substr(slash + 1);
    // Macro sheets use Microsoft's own type URIs.
    if (name == "xlMacrosheet" || name == "xlIntlMacrosheet") return RelationshipKind::kMacrosheet;
    return RelationshipKind::kOther;
  }
  if (name == "officeDocument") return RelationshipKind::kOfficeDocument;
  if (name == "worksheet") return RelationshipKind::kWorksheet;
  if (name == "chartsheet") return RelationshipKind::kChartsheet;
  if (name == "dialogsheet") return RelationshipKind::kDialogsheet;
  if (name == "xlMacrosheet" || name == "xlIntlMacrosheet") return RelationshipKind::kMacrosheet;
  if (name == "sharedStrings") return RelationshipKind::kSharedStrings;
  if (name == "styles") return RelationshipKind::kStyles;
  return RelationshipKind::kOther;
}

std::string RelationshipsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash + 1)) + "_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

// Builds a list of segments, first from the source part's folder, then from the target. For
// "xl/workbook.xml" and "../docProps/app.xml" the list starts as "xl", ".." removes it, and the
// result is "docProps/app.xml".
std::string ResolveTarget(std::string_view source_part, std::string_view target_text) {
  std::string target = PercentDecode(target_text);
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  // Drop a fragment or query, which never name a part.
  const std::size_t cut = target.find_first_of("#?");
  if (cut != std::string::npos) target.erase(cut);

  std::vector<std::string> segments;
  // A target starting with '/' counts from the package root, so the list stays empty before the
  // target is split.
  if (target.empty() || target[0] != '/') {
    // Relative to the folder of the source part.
    const std::size_t slash = source_part.rfind('/');
    if (slash != std::string_view::npos) {
      std::string_view folder = source_part.substr(0, slash);
      std::size_t start = 0;
      while (start <= folder.size()) {
        // find gives npos at the last segment, and min turns that into the folder's length. For
        // "xl/worksheets" the ends are 2 and 13; start then becomes 14, beyond the size of 13, and
        // the loop stops.
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        if (end > start) segments.emplace_back(folder.substr(start, end - start));
        start = end + 1;
      }
    }
  }
  std::size_t start = 0;
  while (start <= target.size()) {
    const std::size_t end = std::min(target.find('/', start), target.size());
    std::string segment = target.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      // Nothing is left to climb out of. The empty result makes FindRelationship treat the entry
      // as having no part.
      if (segments.empty()) return std::string();
      segments.pop_back();
      continue;
    }
    segments.push_back(std::move(segment));
  }
  std::string out;
  for (const std::string& segment : segments) {
    if (!out.empty()) out.push_back('/');
    out += segment;
  }
  return out;
}

std::vector<Relationship> ReadRelationships(const zip::ZipPackage& package,
                                            std::string_view source_part,
                                            const zip::PackageLimits& limits) {
  const std::string rels_part = RelationshipsPartOf(source_part);
  if (!package.Find(rels_part)) return {};
  auto reader = package.OpenPart(rels_part, limits.For(limits.max_relationships_bytes));
  RelationshipsHandler handler(source_part, package.file_name(), rels_part);
  xml::XmlStream::ParseAll(*reader, handler, xml::kSmallPartMarkup);
  // The list is a member of handler, so without the move it would be copied on return.
  return std::move(handler.relationships);
}

// Entries with an empty target_part are passed over, so a later usable one of the same kind is
// found. The pointer leads into the caller's vector and lasts only while that vector is unchanged.
const Relationship* FindRelationship(const std::vector<Relationship>& relationships,
                                     RelationshipKind kind) {
  for (const Relationship& r : relationships) {
    if (r.kind == kind && !r.target_part.empty()) return &r;
  }
  return nullptr;
}

// Unlike the search by kind, this also returns entries with an empty target_part, so the caller
// has to check for that.
const Relationship* FindRelationshipById(const std::vector<Relationship>& relationships,
                                         std::string_view id) {
  for (const Relationship& r : relationships) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

}  // namespace tuvo::xlsx
