// The namespaces of OpenDocument parts, and their element and attribute
// names as expat reports them (spreadsheet/xml/expat_driver.h).
#pragma once

#include <string_view>

#include "spreadsheet/xml/expat_driver.h"

namespace tuvo::ods {

// Elements and attributes are matched by these URIs, not by the prefix a file happens to choose,
// so each must stay exactly as the format spells it.
inline constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
// What files usually prefix "number:" is named "datastyle" in its URI.
inline constexpr std::string_view kNumberNs = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr std::string_view kConfigNs = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";

using Name = xml::ExpatName;

inline Name Split(const char* name) { return xml::SplitExpatName(name); }

// Null when the element lacks the attribute, which callers must check. Expat's array lasts only
// for the start handler's call, so a value needed later has to be copied.
inline const char* Attribute(const char** attributes, std::string_view ns, std::string_view local) {
  return xml::FindExpatAttribute(attributes, ns, local);
}

}  // namespace tuvo::ods
