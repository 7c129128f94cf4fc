/*
 * Feeds a part to expat in chunks and turns its callbacks into handler calls with the namespace
 * already sorted. Run reads, parses and returns when a handler pauses or the document ends. An
 * exception must not cross expat's C frames, so a callback stores it in error_ and stops the
 * parser, and Check rethrows it once expat has returned. The callbacks share depth_ and
 * skip_until_depth_ to leave out mc:Choice content.
 */
#include "spreadsheet/xlsx/xml_stream.h"

#include <expat.h>

#include <cstring>

#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace tuvo::xlsx {
namespace {

constexpr char kSeparator = ' ';  // between namespace and local name; never part of either
constexpr int kChunk = 64 * 1024;

XML_Parser AsParser(void* p) { return static_cast<XML_Parser>(p); }

// Splits an expat name "uri local" (or "local") into its parts. Local names
// are short, so the separator is looked for from the end.
void SplitName(const char* name, Ns& ns, std::string_view& local) {
  // For "uri c" the length is 5 and the scan stops at sep = 4: the first 3 characters are the
  // namespace and the local name is "c". Without a separator, sep reaches 0.
  const std::size_t length = std::strlen(name);
  std::size_t sep = length;
  while (sep > 0 && name[sep - 1] != kSeparator) --sep;
  if (sep == 0) {
    ns = Ns::kNone;
    local = std::string_view(name, length);
    return;
  }
  ns = ClassifyNamespace(std::string_view(name, sep - 1));
  local = std::string_view(name + sep, length - sep);
}

// Whether the attribute name `name` is exactly `local`.
bool NameIs(const char* name, std::string_view local) {
  // Equal prefixes prove that `name` is at least as long as `local`, so the index is in range. The
  // terminator test then rejects "ref" when "r" is wanted.
  return std::strncmp(name, local.data(), local.size()) == 0 && name[local.size()] == '\0';
}

}  // namespace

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
  if (uri.empty()) return Ns::kNone;
  return Ns::kOther;
}

const char* XmlAttributes::Find(std::string_view local) const {
  // Expat gives name and value in turn, ended by a null name. A namespaced name contains the
  // separator, so "uri id" never matches a plain "id".
  for (const char** p = pairs_; *p != nullptr; p += 2) {
    if (NameIs(p[0], local)) return p[1];
  }
  return nullptr;
}

const char* XmlAttributes::Find(Ns ns, std::string_view local) const {
  for (const char** p = pairs_; *p != nullptr; p += 2) {
    // Asking for Ns::kNone therefore finds nothing here; plain attributes need the other Find.
    if (std::strchr(p[0], kSeparator) == nullptr) continue;  // no namespace
    Ns attribute_ns;
    std::string_view attribute_local;
    SplitName(p[0], attribute_ns, attribute_local);
    if (attribute_ns == ns && attribute_local == local) return p[1];
  }
  return nullptr;
}

bool XmlAttributes::PreservesSpace() const {
  const char* space = Find(Ns::kXml, "space");
  return space != nullptr && std::strcmp(space, "preserve") == 0;
}

XmlStream::XmlStream(PartReader& source, XmlHandler& handler)
    : source_(source), handler_(handler), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_Parser p = AsParser(parser_);
  // Expat keeps this address for its callbacks, so the stream must stay where it was built;
  // copying is deleted.
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, &XmlStream::OnStart, &XmlStream::OnEnd);
  XML_SetCharacterDataHandler(p, &XmlStream::OnText);
  XML_SetStartDoctypeDeclHandler(p, &XmlStream::OnDoctype);
  XML_SetEntityDeclHandler(p, &XmlStream::OnEntityDecl);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream() { XML_ParserFree(AsParser(parser_)); }

void XmlStream::Abort(std::exception_ptr error) {
  // The first error is kept, as later ones may only follow from it.
  if (!error_) error_ = std::move(error);
  XML_StopParser(AsParser(parser_), XML_FALSE);
}

void XmlStream::OnStart(void* self_ptr, const char* name, const char** attributes) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  // Expat can still deliver an event after it has been told to stop; the handler must not see it.
  if (self->error_) return;
  // Counted even inside skipped content, or the matching end tag could not be recognised. The root
  // has depth 0.
  const int depth = self->depth_++;
  if (self->skip_until_depth_ >= 0) return;
  try {
    Ns ns;
    std::string_view local;
    SplitName(name, ns, local);
    if (ns == Ns::kMarkupCompat) {
      // A Choice at depth 3 stores 3. Everything inside it is dropped until its end tag brings
      // depth_ back to 3, which OnEnd recognises.
      if (local == "Choice") self->skip_until_depth_ = depth;
      return;  // AlternateContent and Fallback are transparent
    }
    self->handler_.StartElement(ns, local, XmlAttributes(attributes));
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnEnd(void* self_ptr, const char* name) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->error_) return;
  const int depth = --self->depth_;
  if (self->skip_until_depth_ >= 0) {
    if (depth == self->skip_until_depth_) self->skip_until_depth_ = -1;
    // The end tag of Choice itself also returns here, so the handler sees neither of its tags.
    return;
  }
  try {
    Ns ns;
    std::string_view local;
    SplitName(name, ns, local);
    if (ns == Ns::kMarkupCompat) return;
    self->handler_.EndElement(ns, local);
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnText(void* self_ptr, const char* text, int length) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->error_ || self->skip_until_depth_ >= 0) return;
  try {
    // Expat may split one run of text over several calls, so a handler has to append the pieces.
    self->handler_.Text(std::string_view(text, static_cast<std::size_t>(length)));
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnDoctype(void* self_ptr, const char*, const char*, const char*, int) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  // Only recorded here, because raising would cross expat; Check words the failure afterwards.
  if (self->refused_ == nullptr) self->refused_ = "a document type declaration (<!DOCTYPE ...>)";
  XML_StopParser(AsParser(self->parser_), XML_FALSE);
}

void XmlStream::OnEntityDecl(void* self_ptr, const char*, int, const char*, int, const char*,
                             const char*, const char*, const char*) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->refused_ == nullptr) self->refused_ = "an entity declaration";
  XML_StopParser(AsParser(self->parser_), XML_FALSE);
}

// XML_TRUE makes the stop resumable, and expat then reports XML_STATUS_SUSPENDED instead of an
// error.
void XmlStream::Pause() { XML_StopParser(AsParser(parser_), XML_TRUE); }

void XmlStream::FailRefused(const char* what) {
  Fail(SpreadsheetFailure::kCorrupt, source_.where() + "the part contains " + what +
                                         ", which workbook parts never hold; it is refused");
}

void XmlStream::Check(int status) {
  if (status != XML_STATUS_ERROR) return;
  // Set before raising, so a later Run returns false instead of using the failed parser again.
  finished_ = true;
  // Stopping the parser also shows as an expat error, so the stored causes are looked at before
  // expat's own code. Otherwise a handler's failure would be reported as malformed XML.
  if (error_) std::rethrow_exception(error_);
  if (refused_ != nullptr) FailRefused(refused_);
  XML_Parser p = AsParser(parser_);
  const XML_Error code = XML_GetErrorCode(p);
  std::string cause = "not well-formed XML at line " + std::to_string(XML_GetCurrentLineNumber(p)) +
                      ", column " + std::to_string(XML_GetCurrentColumnNumber(p) + 1) + ": " +
                      XML_ErrorString(code);
  if (code == XML_ERROR_NO_ELEMENTS) cause = "the part is empty or ends before its first element";
  Fail(SpreadsheetFailure::kCorrupt, source_.where() + cause);
}

bool XmlStream::Run() {
  if (finished_) return false;
  XML_Parser p = AsParser(parser_);
  // The rest of the chunk already given to expat must be parsed before more is read, and it may
  // pause again.
  if (suspended_) {
    suspended_ = false;
    const XML_Status status = XML_ResumeParser(p);
    Check(status);
    if (status == XML_STATUS_SUSPENDED) {
      suspended_ = true;
      return true;
    }
    // The pause came during the final chunk, so nothing is left to read or feed.
    if (final_fed_) {
      finished_ = true;
      return false;
    }
  }
  for (;;) {
    void* buffer = XML_GetBuffer(p, kChunk);
    if (buffer == nullptr) throw std::bad_alloc();
    std::size_t n;
    try {
      n = source_.Read(static_cast<char*>(buffer), kChunk);
    } catch (...) {
      finished_ = true;
      throw;
    }
    // A read of 0 bytes marks the end. Expat still needs this last, empty call to check that the
    // document is complete.
    final_fed_ = n == 0;
    const XML_Status status = XML_ParseBuffer(p, static_cast<int>(n), final_fed_ ? 1 : 0);
    Check(status);
    if (status == XML_STATUS_SUSPENDED) {
      suspended_ = true;
      return true;
    }
    if (final_fed_) {
      finished_ = true;
      return false;
    }
  }
}

void XmlStream::ParseAll(PartReader& source, XmlHandler& handler) {
  XmlStream stream(source, handler);
  // A pause is simply resumed, so the whole part is parsed even with a handler that pauses.
  while (stream.Run()) {
  }
}

}  // namespace tuvo::xlsx
