/*
 * Sorts a namespace URI into the few values handlers compare, by exact match, so the transitional
 * and strict forms of a namespace give the same one.
 */
#include "spreadsheet/xml/xml_handler.h"

namespace tuvo::xml {

Ns ClassifyNamespace(std::string_view uri) {
  if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
      uri == "http://purl.oclc.org/ooxml/spreadsheetml/main") {
    return Ns::kMain;
  }
  if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
      uri == "http://purl.oclc.org/ooxml/officeDocument/relationships") {
    return Ns::kOfficeRel;
  }
  if (uri == "http://schemas.openxmlformats.org/package/2006/relationships") {
    return Ns::kPackageRel;
  }
  if (uri == "http://www.w3.org/XML/1998/namespace") return Ns::kXml;
  if (uri == "http://schemas.openxmlformats.org/markup-compatibility/2006") {
    return Ns::kMarkupCompat;
  }
  // No namespace at all is kept apart from an unknown one, which becomes kOther.
  if (uri.empty()) return Ns::kNone;
  return Ns::kOther;
}

}  // namespace tuvo::xml
