// The XML layer: expat in streaming mode over a PartReader, parsing while the
// part inflates. A handler receives elements with their namespace sorted into
// the few the reader tells apart, so a prefix (x:c, ns:id) never matters and the
// transitional and strict Office Open XML namespaces read alike.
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

namespace tuvo::xlsx {

class PartReader;

enum class Ns : std::uint8_t {
  kNone,          // no namespace (plain attributes such as r="A1")
  kMain,          // SpreadsheetML main, transitional or strict
  kOfficeRel,     // officeDocument relationships (the r:id attribute)
  kPackageRel,    // package relationships (.rels parts)
  kXml,           // the xml: namespace (xml:space)
  kMarkupCompat,  // markup compatibility (mc:)
  kOther,         // anything else (extensions, drawing, other applications)
};

Ns ClassifyNamespace(std::string_view uri);

// The attributes of a start tag, as expat hands them over.
class XmlAttributes {
 public:
  explicit XmlAttributes(const char** pairs) : pairs_(pairs) {}
  // The value of a namespace-less attribute (such as r, t, s), or nullptr.
  const char* Find(std::string_view local) const;
  // The value of an attribute in namespace `ns`, or nullptr.
  const char* Find(Ns ns, std::string_view local) const;
  // True when xml:space="preserve" is given.
  bool PreservesSpace() const;

 private:
  const char** pairs_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(Ns ns, std::string_view local, const XmlAttributes& attributes) = 0;
  virtual void EndElement(Ns ns, std::string_view local) = 0;
  virtual void Text(std::string_view text) = 0;
};

class XmlStream {
 public:
  XmlStream(PartReader& source, XmlHandler& handler);
  ~XmlStream();
  XmlStream(const XmlStream&) = delete;
  XmlStream& operator=(const XmlStream&) = delete;

  // Parses until a handler calls Pause (returns true) or the document ends
  // (returns false). Raises SpreadsheetError for malformed XML, a refused
  // declaration, a failure of the source, or whatever a handler raised.
  bool Run();
  // Called from inside a handler: Run returns after the current event.
  void Pause();

  // Parses a whole part with `handler`.
  static void ParseAll(PartReader& source, XmlHandler& handler);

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

  PartReader& source_;
  XmlHandler& handler_;
  void* parser_;
  std::exception_ptr error_;
  const char* refused_ = nullptr;
  int depth_ = 0;
  int skip_until_depth_ = -1;  // inside mc:Choice: events are dropped until this depth closes
  bool suspended_ = false;
  bool final_fed_ = false;
  bool finished_ = false;
};

}  // namespace tuvo::xlsx
