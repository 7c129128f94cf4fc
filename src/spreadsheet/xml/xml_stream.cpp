#include "spreadsheet/xml/xml_stream.h"

#include <expat.h>

#include <cstring>

#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xml {
namespace {

constexpr char kSeparator = ' ';  // between namespace and local name; never part of either
constexpr int kChunk = 64 * 1024;

XML_Parser AsParser(void* p) { return static_cast<XML_Parser>(p); }

// Splits an expat name "uri local" (or "local") into its parts. Local names
// are short, so the separator is looked for from the end.
void SplitName(const char* name, Ns& ns, std::string_view& local) {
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

}  // namespace

XmlStream::XmlStream(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits)
    : XmlStream(source, source.where(), handler, limits) {}

XmlStream::XmlStream(zip::ByteSource& source, const std::string& where, XmlHandler& handler,
                     const MarkupLimits& limits)
    : where_(where),
      source_(source, limits, where),
      parser_(XML_ParserCreateNS(nullptr, kSeparator)),
      filter_(handler) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_Parser p = AsParser(parser_);
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, &XmlStream::OnStart, &XmlStream::OnEnd);
  XML_SetCharacterDataHandler(p, &XmlStream::OnText);
  XML_SetStartDoctypeDeclHandler(p, &XmlStream::OnDoctype);
  XML_SetEntityDeclHandler(p, &XmlStream::OnEntityDecl);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream() { XML_ParserFree(AsParser(parser_)); }

void XmlStream::Abort(std::exception_ptr error) {
  if (!error_) error_ = std::move(error);
  XML_StopParser(AsParser(parser_), XML_FALSE);
}

void XmlStream::OnStart(void* self_ptr, const char* name, const char** attributes) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->error_) return;
  try {
    Ns ns;
    std::string_view local;
    SplitName(name, ns, local);
    self->attributes_.clear();
    for (const char** p = attributes; *p != nullptr; p += 2) {
      XmlAttribute attribute;
      SplitName(p[0], attribute.ns, attribute.local);
      attribute.value = p[1];
      attribute.size = std::strlen(p[1]);
      self->attributes_.push_back(attribute);
    }
    self->filter_.Start(ns, local,
                        XmlAttributes(self->attributes_.data(), self->attributes_.size()));
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnEnd(void* self_ptr, const char* name) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->error_) return;
  try {
    Ns ns;
    std::string_view local;
    SplitName(name, ns, local);
    self->filter_.End(ns, local);
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnText(void* self_ptr, const char* text, int length) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->error_) return;
  try {
    self->filter_.Text(std::string_view(text, static_cast<std::size_t>(length)));
  } catch (...) {
    self->Abort(std::current_exception());
  }
}

void XmlStream::OnDoctype(void* self_ptr, const char*, const char*, const char*, int) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->refused_ == nullptr) self->refused_ = "a document type declaration (<!DOCTYPE ...>)";
  XML_StopParser(AsParser(self->parser_), XML_FALSE);
}

void XmlStream::OnEntityDecl(void* self_ptr, const char*, int, const char*, int, const char*,
                             const char*, const char*, const char*) {
  auto* self = static_cast<XmlStream*>(self_ptr);
  if (self->refused_ == nullptr) self->refused_ = "an entity declaration";
  XML_StopParser(AsParser(self->parser_), XML_FALSE);
}

void XmlStream::Pause() { XML_StopParser(AsParser(parser_), XML_TRUE); }

void XmlStream::FailRefused(const char* what) {
  reading::Fail(
      SpreadsheetFailure::kCorrupt,
      where_ + "the part contains " + what + ", which workbook parts never hold; it is refused");
}

void XmlStream::Check(int status) {
  if (status != XML_STATUS_ERROR) return;
  finished_ = true;
  if (error_) std::rethrow_exception(error_);
  if (refused_ != nullptr) FailRefused(refused_);
  XML_Parser p = AsParser(parser_);
  const XML_Error code = XML_GetErrorCode(p);
  std::string cause = "not well-formed XML at line " + std::to_string(XML_GetCurrentLineNumber(p)) +
                      ", column " + std::to_string(XML_GetCurrentColumnNumber(p) + 1) + ": " +
                      XML_ErrorString(code);
  if (code == XML_ERROR_NO_ELEMENTS) cause = "the part is empty or ends before its first element";
  reading::Fail(SpreadsheetFailure::kCorrupt, where_ + cause);
}

bool XmlStream::Run() {
  if (finished_) return false;
  XML_Parser p = AsParser(parser_);
  if (suspended_) {
    suspended_ = false;
    const XML_Status status = XML_ResumeParser(p);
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

void XmlStream::ParseAll(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits) {
  XmlStream stream(source, handler, limits);
  while (stream.Run()) {
  }
}

}  // namespace tuvo::xml
