/*
 * Runs expat over a byte source for callbacks the caller supplies through Listen, which has to
 * come before Run. Run reads and parses chunks, returning true at a pause and false at the end. A
 * callback catches its own exception and calls Stop, which keeps it in failure_ until Check
 * rethrows it outside expat; refused declarations are passed on through refused_.
 */
#include "spreadsheet/xml/expat_driver.h"

#include <expat.h>

#include <new>

#include "spreadsheet/reading/read_failure.h"

namespace tuvo::xml {
namespace {

constexpr int kChunk = 64 * 1024;

XML_Parser AsParser(void* parser) { return static_cast<XML_Parser>(parser); }

}  // namespace

const char* FindExpatAttribute(const char** attributes, std::string_view ns,
                               std::string_view local) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const ExpatName n = SplitExpatName(attributes[i]);
    // An empty `ns` accepts an attribute of any namespace or none, so the first with that local
    // name wins.
    if (n.local == local && (ns.empty() || n.ns == ns)) return attributes[i + 1];
  }
  return nullptr;
}

ExpatDriver::ExpatDriver(zip::ByteSource& source, const std::string& where,
                         const MarkupLimits& limits, const char* encoding)
    : where_(where),
      source_(source, limits, where),
      parser_(XML_ParserCreateNS(encoding, kExpatNameSeparator)) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_Parser p = AsParser(parser_);
  // Callbacks receive the driver, not the `events` pointer given to Listen, which is kept in
  // events_.
  XML_SetUserData(p, this);
  XML_SetStartDoctypeDeclHandler(p, &ExpatDriver::OnDoctype);
  XML_SetEntityDeclHandler(p, &ExpatDriver::OnEntityDecl);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

ExpatDriver::~ExpatDriver() { XML_ParserFree(AsParser(parser_)); }

void ExpatDriver::Listen(void* events, StartCall start, EndCall end, TextCall text) {
  events_ = events;
  XML_Parser p = AsParser(parser_);
  XML_SetElementHandler(p, start, end);
  XML_SetCharacterDataHandler(p, text);
}

std::uint64_t ExpatDriver::line() const { return XML_GetCurrentLineNumber(AsParser(parser_)); }

void ExpatDriver::Stop() {
  // Call this inside a catch block: elsewhere current_exception is null, and Check would report
  // the stop as malformed XML.
  if (!failure_) failure_ = std::current_exception();
  XML_StopParser(AsParser(parser_), XML_FALSE);
}

void ExpatDriver::Pause() { XML_StopParser(AsParser(parser_), XML_TRUE); }

void ExpatDriver::OnDoctype(void* self, const char*, const char*, const char*, int) {
  auto& d = *static_cast<ExpatDriver*>(self);
  if (d.refused_ == nullptr) d.refused_ = "a document type declaration (<!DOCTYPE ...>)";
  XML_StopParser(AsParser(d.parser_), XML_FALSE);
}

void ExpatDriver::OnEntityDecl(void* self, const char*, int, const char*, int, const char*,
                               const char*, const char*, const char*) {
  auto& d = *static_cast<ExpatDriver*>(self);
  if (d.refused_ == nullptr) d.refused_ = "an entity declaration";
  XML_StopParser(AsParser(d.parser_), XML_FALSE);
}

void ExpatDriver::FailRefused(const char* what) {
  reading::Fail(SpreadsheetFailure::kCorrupt, where_ + "the XML contains " + what +
                                                  ", which workbooks never hold; it is refused");
}

void ExpatDriver::Check(int status) {
  // A stored failure counts even if expat reports no error, so a callback's exception is not lost.
  if (status != XML_STATUS_ERROR && !failure_) return;
  finished_ = true;
  if (failure_) std::rethrow_exception(failure_);
  if (refused_ != nullptr) FailRefused(refused_);
  XML_Parser p = AsParser(parser_);
  const XML_Error code = XML_GetErrorCode(p);
  const char* what = XML_ErrorString(code);
  // Expat says "no element found" both of a document without elements and of
  // one cut short inside them.
  if (code == XML_ERROR_NO_ELEMENTS) {
    // With no element open the document had no content; input cut off after "<a><b>" leaves a
    // depth above 0 and gets the other wording.
    if (source_.depth() == 0) {
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    where_ + "the XML is empty or ends before its first element");
    }
    what = "the XML ends before its elements are closed";
  }
  reading::Fail(SpreadsheetFailure::kCorrupt,
                where_ + "not well-formed XML at line " +
                    std::to_string(XML_GetCurrentLineNumber(p)) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(p) + 1) + ": " + what);
}

bool ExpatDriver::Run() {
  if (finished_) return false;
  XML_Parser p = AsParser(parser_);
  for (;;) {
    XML_Status status;
    // A suspended parser takes no new input, so the rest of its chunk is finished first.
    if (suspended_) {
      suspended_ = false;
      status = XML_ResumeParser(p);
    } else {
      void* buffer = XML_GetBuffer(p, kChunk);
      if (buffer == nullptr) throw std::bad_alloc();
      std::size_t n;
      try {
        n = source_.Read(static_cast<char*>(buffer), kChunk);
      } catch (...) {
        finished_ = true;
        throw;
      }
      final_fed_ = n == 0;
      status = XML_ParseBuffer(p, static_cast<int>(n), final_fed_ ? 1 : 0);
    }
    Check(status);
    if (status == XML_STATUS_SUSPENDED) {
      suspended_ = true;
      return true;
    }
    // After a resume this still holds the value from the last read, so a pause in the final chunk
    // also ends here.
    if (final_fed_) {
      finished_ = true;
      return false;
    }
  }
}

}  // namespace tuvo::xml
