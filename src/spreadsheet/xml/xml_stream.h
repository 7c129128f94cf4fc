// The .xlsx reader's reference XML parser: expat in streaming mode over a
// part's bytes, parsing while the part inflates, through the one driver every
// reader uses (expat_driver.h: the markup limits, the refused declarations,
// pausing, and the descriptions of malformed XML users see). It reads every
// part; names come to the handler with their namespaces sorted into the few
// SpreadsheetML tells apart (xml_handler.h), and markup compatibility blocks
// (mc:AlternateContent) pass on their mc:Fallback content only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xml/expat_driver.h"
#include "spreadsheet/xml/markup_compat.h"
#include "spreadsheet/xml/markup_limits.h"
#include "spreadsheet/xml/xml_handler.h"

namespace tuvo::zip {
class PartReader;
}  // namespace tuvo::zip

namespace tuvo::xml {

class XmlStream final : public XmlParser {
 public:
  XmlStream(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits);
  // Reads `source`; failures are described as starting with `where` (the
  // file and part), which must outlive the stream.
  XmlStream(zip::ByteSource& source, const std::string& where, XmlHandler& handler,
            const MarkupLimits& limits);
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses until a handler calls Pause (returns true) or the document ends
  // (returns false). Raises SpreadsheetError for malformed XML, a refused
  // declaration, a failure of the source, or whatever a handler raised.
  bool Run() override { return driver_.Run(); }
  // Called from inside a handler: Run returns after the current event.
  void Pause() override { driver_.Pause(); }

  // Parses a whole part with `handler`.
  static void ParseAll(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits);

 private:
  friend class ExpatDriver;
  void Start(const char* name, const char** attributes);
  void End(const char* name);
  void Text(std::string_view text) { filter_.Text(text); }

  MarkupCompatFilter filter_;
  std::vector<XmlAttribute> attributes_;  // the current start tag's, reused
  ExpatDriver driver_;
};

}  // namespace tuvo::xml
