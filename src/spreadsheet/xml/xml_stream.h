// The reference XML parser: expat in streaming mode over a part's bytes,
// parsing while the part inflates. It reads every part, and its descriptions of
// malformed XML are the ones users see. The bytes reach expat through a guard
// that holds them to the part's markup limits (markup_guard.h).
//
// Parsing can pause inside a handler (Pause) and continue later (Run), so a
// reader can pull one row at a time. Document type declarations are refused,
// which also rules out entity declarations and their expansion. Markup
// compatibility blocks (mc:AlternateContent) pass on their mc:Fallback content
// only.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xml/markup_compat.h"
#include "spreadsheet/xml/markup_guard.h"
#include "spreadsheet/xml/markup_limits.h"
#include "spreadsheet/xml/xml_handler.h"

namespace tuvo::zip {
class ByteSource;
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
  ~XmlStream() override;
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses until a handler calls Pause (returns true) or the document ends
  // (returns false). Raises SpreadsheetError for malformed XML, a refused
  // declaration, a failure of the source, or whatever a handler raised.
  bool Run() override;
  // Called from inside a handler: Run returns after the current event.
  void Pause() override;

  // Parses a whole part with `handler`.
  static void ParseAll(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits);

 private:
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);
  static void OnDoctype(void* self, const char* name, const char* sysid, const char* pubid,
                        int has_internal_subset);
  static void OnEntityDecl(void* self, const char* name, int is_parameter, const char* value,
                           int length, const char* base, const char* system_id,
                           const char* public_id, const char* notation);
  void Abort(std::exception_ptr error);
  void Check(int status);
  [[noreturn]] void FailRefused(const char* what);

  const std::string& where_;
  MarkupGuard source_;
  void* parser_;
  std::exception_ptr error_;
  const char* refused_ = nullptr;
  MarkupCompatFilter filter_;
  std::vector<XmlAttribute> attributes_;  // the current start tag's, reused
  bool suspended_ = false;
  bool final_fed_ = false;
  bool finished_ = false;
};

}  // namespace tuvo::xml
