// expat over one whole document, as the .ods and XML Spreadsheet 2003 readers
// drive it: names come as "URI|local" (or "local" outside any namespace), the
// bytes are held to the large parts' markup limits (markup_guard.h) before
// expat sees them, a document type declaration is refused, and an exception
// a handler raises ends the parse and comes out of ParseAll. Every failure is
// worded here and begins with the reader's `where` (the file, and the part).
//
// The .xlsx reader's parts go through xml_stream.h, which also pauses
// between rows and sorts namespaces into the few SpreadsheetML tells apart.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "spreadsheet/zip/byte_source.h"

namespace tuvo::xml {

// The separator expat puts between a namespace URI and a local name.
inline constexpr char kExpatNameSeparator = '|';

// An element's or attribute's name split at the separator.
struct ExpatName {
  std::string_view ns;  // empty outside any namespace
  std::string_view local;
  bool Is(std::string_view n, std::string_view l) const { return ns == n && local == l; }
};
ExpatName SplitExpatName(const char* name);

// The value of the attribute `local` in namespace `ns` (in any namespace or
// none when `ns` is empty) among expat's name-value pairs, or nullptr.
const char* FindExpatAttribute(const char** attributes, std::string_view ns,
                               std::string_view local);

class ExpatDriver {
 public:
  using Start = std::function<void(const char* name, const char** attributes)>;
  using End = std::function<void(const char* name)>;
  using Text = std::function<void(std::string_view text)>;

  // `where` begins every description ("FILE: " or "FILE: part PART: ").
  ExpatDriver(std::string where, Start start, End end, Text text);
  ~ExpatDriver();
  ExpatDriver(const ExpatDriver&) = delete;
  ExpatDriver& operator=(const ExpatDriver&) = delete;

  // Parses the whole of `source`. Raises what a handler or the source raised,
  // or SpreadsheetError kCorrupt for XML that is not well formed or holds a
  // document type declaration, kTooLarge past the markup limits.
  void ParseAll(zip::ByteSource& source);

  // Called from inside a handler: ends the parse with the exception being
  // handled, which ParseAll raises.
  void Stop();

  const std::string& where() const { return where_; }
  // The line of the document the parser is at, for a handler's description.
  std::uint64_t line() const;

 private:
  template <typename Call>
  void Guard(Call&& call);
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);
  static void OnDoctype(void* self, const char* name, const char* sysid, const char* pubid,
                        int has_internal_subset);

  std::string where_;
  Start start_;
  End end_;
  Text text_;
  void* parser_;
  std::exception_ptr failure_;
};

}  // namespace tuvo::xml
