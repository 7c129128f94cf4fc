// expat over one document, as every reader drives it: the bytes are held to
// the document's markup limits (markup_guard.h) before expat sees them, a
// document type declaration (and so any entity declaration) is refused, an
// exception a handler raises ends the parse and comes out of Run, and the
// parse can pause inside a handler and go on later, so a reader can pull one
// row at a time. Every failure is worded here and begins with the reader's
// `where` (the file, and the part).
//
// Names come as expat gives them: "URI local" (the URI, a space, the local
// name), or "local" outside any namespace. The .xlsx reader sorts the URIs
// into the few SpreadsheetML tells apart (xml_stream.h); the .ods and XML
// Spreadsheet 2003 readers compare them as they are (SplitExpatName).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "spreadsheet/xml/markup_guard.h"
#include "spreadsheet/xml/markup_limits.h"
#include "spreadsheet/zip/byte_source.h"

namespace tuvo::xml {

// The separator expat puts between a namespace URI and a local name: never
// part of either (expat refuses a namespace URI that holds it).
inline constexpr char kExpatNameSeparator = ' ';

// An element's or attribute's name split at the separator.
struct ExpatName {
  std::string_view ns;  // empty outside any namespace
  std::string_view local;
  bool Is(std::string_view n, std::string_view l) const { return ns == n && local == l; }
};
// Local names are short, so the separator is looked for from the end. Inline:
// the .xlsx reader's reference path splits every name of every sheet.
inline ExpatName SplitExpatName(const char* name) {
  const std::size_t length = std::strlen(name);
  std::size_t sep = length;
  while (sep > 0 && name[sep - 1] != kExpatNameSeparator) --sep;
  if (sep == 0) return {{}, std::string_view(name, length)};
  return {std::string_view(name, sep - 1), std::string_view(name + sep, length - sep)};
}

// The value of the attribute `local` in namespace `ns` (in any namespace or
// none when `ns` is empty) among expat's name-value pairs, or nullptr.
const char* FindExpatAttribute(const char** attributes, std::string_view ns,
                               std::string_view local);

class ExpatDriver {
 public:
  // Hands the events of `source` to `events`, an object with
  //   void Start(const char* name, const char** attributes);  // name-value pairs, then nullptr
  //   void End(const char* name);
  //   void Text(std::string_view text);  // character data, possibly in several pieces
  // (private ones too, when Events is a friend of ExpatDriver). `where` begins
  // every description ("FILE: " or "FILE: part PART: ") and must outlive the
  // driver. `encoding` is the one the document is read in whatever it
  // declares, or nullptr to go by its declaration.
  template <typename Events>
  ExpatDriver(zip::ByteSource& source, const std::string& where, const MarkupLimits& limits,
              Events& events, const char* encoding = nullptr)
      : ExpatDriver(source, where, limits, encoding) {
    Listen(&events, &OnStart<Events>, &OnEnd<Events>, &OnText<Events>);
  }
  ~ExpatDriver();
  ExpatDriver(const ExpatDriver&) = delete;
  ExpatDriver& operator=(const ExpatDriver&) = delete;

  // Parses until a handler calls Pause (returns true) or the document ends
  // (returns false). Raises what a handler or the source raised, or
  // SpreadsheetError kCorrupt for XML that is not well formed or holds a
  // document type declaration, kTooLarge past the markup limits. A handler
  // stops the parse by raising an exception.
  bool Run();
  // Parses the rest of the document.
  void ParseAll() {
    while (Run()) {
    }
  }

  // Called from inside a handler: Run returns after the current event.
  void Pause();

  const std::string& where() const { return where_; }
  // The line of the document the parser is at, for a handler's description.
  std::uint64_t line() const;

 private:
  using StartCall = void (*)(void* self, const char* name, const char** attributes);
  using EndCall = void (*)(void* self, const char* name);
  using TextCall = void (*)(void* self, const char* text, int length);

  ExpatDriver(zip::ByteSource& source, const std::string& where, const MarkupLimits& limits,
              const char* encoding);
  void Listen(void* events, StartCall start, EndCall end, TextCall text);
  // Called from a handler's catch block: ends the parse with the exception
  // being handled, which Run raises.
  void Stop();
  void Check(int status);
  [[noreturn]] void FailRefused(const char* what);
  static void OnDoctype(void* self, const char* name, const char* sysid, const char* pubid,
                        int has_internal_subset);
  static void OnEntityDecl(void* self, const char* name, int is_parameter, const char* value,
                           int length, const char* base, const char* system_id,
                           const char* public_id, const char* notation);

  template <typename Events>
  static void OnStart(void* self, const char* name, const char** attributes) {
    auto& d = *static_cast<ExpatDriver*>(self);
    if (d.failure_) return;
    try {
      static_cast<Events*>(d.events_)->Start(name, attributes);
    } catch (...) {
      d.Stop();
    }
  }
  template <typename Events>
  static void OnEnd(void* self, const char* name) {
    auto& d = *static_cast<ExpatDriver*>(self);
    if (d.failure_) return;
    try {
      static_cast<Events*>(d.events_)->End(name);
    } catch (...) {
      d.Stop();
    }
  }
  template <typename Events>
  static void OnText(void* self, const char* text, int length) {
    auto& d = *static_cast<ExpatDriver*>(self);
    if (d.failure_) return;
    try {
      static_cast<Events*>(d.events_)->Text(
          std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
      d.Stop();
    }
  }

  const std::string& where_;
  MarkupGuard source_;
  void* parser_;
  void* events_ = nullptr;
  std::exception_ptr failure_;
  const char* refused_ = nullptr;
  bool suspended_ = false;
  bool final_fed_ = false;
  bool finished_ = false;
};

}  // namespace tuvo::xml
