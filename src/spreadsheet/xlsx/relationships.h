// Package relationships: how one part names the parts it uses. The reader
// finds every part through them (_rels/.rels -> the workbook, the workbook's
// relationships -> sheets, shared strings, styles), never by a fixed name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

enum class RelationshipKind {
  kOfficeDocument,
  kWorksheet,
  kChartsheet,
  kDialogsheet,
  kMacrosheet,
  kSharedStrings,
  kStyles,
  kOther,
};

// Sorts a relationship type URI (transitional, strict or Microsoft's own).
RelationshipKind ClassifyRelationshipType(std::string_view type);

struct Relationship {
  std::string id;
  RelationshipKind kind = RelationshipKind::kOther;
  std::string type;
  std::string target_part;  // resolved part name, no leading '/'; empty for external targets
};

// The relationships part of `part`: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels";
// the package itself ("") -> "_rels/.rels".
std::string RelationshipsPartOf(std::string_view part);

// Resolves a relationship target against the part that holds the relationship.
// Returns an empty string when the target climbs above the package root.
std::string ResolveTarget(std::string_view source_part, std::string_view target);

// The longest target of a relationship to a part, and the most path segments
// it may have; a part that names a longer one is refused. Real targets are
// short paths ("worksheets/sheet1.xml").
inline constexpr std::size_t kMaxTargetBytes = 4096;
inline constexpr std::size_t kMaxTargetSegments = 256;

// Reads the relationships of `source_part` ("" for the package). A missing
// relationships part gives no relationships.
std::vector<Relationship> ReadRelationships(const zip::ZipPackage& package,
                                            std::string_view source_part,
                                            const zip::PackageLimits& limits);

// The first relationship of `kind`, or nullptr.
const Relationship* FindRelationship(const std::vector<Relationship>& relationships,
                                     RelationshipKind kind);
// The relationship with `id`, or nullptr.
const Relationship* FindRelationshipById(const std::vector<Relationship>& relationships,
                                         std::string_view id);

}  // namespace tuvo::xlsx
