#include "spreadsheet/xml/expat_driver.h"

#include <expat.h>

#include <new>
#include <utility>
#include <vector>

#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/xml/markup_guard.h"
#include "spreadsheet/xml/markup_limits.h"

namespace tuvo::xml {
namespace {

XML_Parser AsParser(void* parser) { return static_cast<XML_Parser>(parser); }

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

ExpatName SplitExpatName(const char* name) {
  const std::string_view all(name);
  const std::size_t sep = all.rfind(kExpatNameSeparator);
  if (sep == std::string_view::npos) return {{}, all};
  return {all.substr(0, sep), all.substr(sep + 1)};
}

const char* FindExpatAttribute(const char** attributes, std::string_view ns,
                               std::string_view local) {
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const ExpatName n = SplitExpatName(attributes[i]);
    if (n.local == local && (ns.empty() || n.ns == ns)) return attributes[i + 1];
  }
  return nullptr;
}

ExpatDriver::ExpatDriver(std::string where, Start start, End end, Text text)
    : where_(std::move(where)),
      start_(std::move(start)),
      end_(std::move(end)),
      text_(std::move(text)),
      parser_(XML_ParserCreateNS("UTF-8", kExpatNameSeparator)) {
  if (parser_ == nullptr) throw std::bad_alloc();
  XML_Parser p = AsParser(parser_);
  XML_SetUserData(p, this);
  XML_SetElementHandler(p, &ExpatDriver::OnStart, &ExpatDriver::OnEnd);
  XML_SetCharacterDataHandler(p, &ExpatDriver::OnText);
  XML_SetStartDoctypeDeclHandler(p, &ExpatDriver::OnDoctype);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

ExpatDriver::~ExpatDriver() { XML_ParserFree(AsParser(parser_)); }

std::uint64_t ExpatDriver::line() const { return XML_GetCurrentLineNumber(AsParser(parser_)); }

void ExpatDriver::Stop() {
  if (!failure_) failure_ = std::current_exception();
  XML_StopParser(AsParser(parser_), XML_FALSE);
}

template <typename Call>
void ExpatDriver::Guard(Call&& call) {
  if (failure_) return;
  try {
    call();
  } catch (...) {
    Stop();
  }
}

void ExpatDriver::OnStart(void* self, const char* name, const char** attributes) {
  auto& d = *static_cast<ExpatDriver*>(self);
  d.Guard([&] { d.start_(name, attributes); });
}

void ExpatDriver::OnEnd(void* self, const char* name) {
  auto& d = *static_cast<ExpatDriver*>(self);
  d.Guard([&] { d.end_(name); });
}

void ExpatDriver::OnText(void* self, const char* text, int length) {
  auto& d = *static_cast<ExpatDriver*>(self);
  d.Guard([&] { d.text_(std::string_view(text, static_cast<std::size_t>(length))); });
}

void ExpatDriver::OnDoctype(void* self, const char*, const char*, const char*, int) {
  auto& d = *static_cast<ExpatDriver*>(self);
  d.Guard([&] {
    reading::Fail(
        SpreadsheetFailure::kCorrupt,
        d.where_ + "the XML holds a document type declaration, which a workbook never has");
  });
}

void ExpatDriver::ParseAll(zip::ByteSource& source) {
  XML_Parser p = AsParser(parser_);
  MarkupGuard guard(source, kLargePartMarkup, where_);
  std::vector<char> chunk(kChunk);
  for (;;) {
    const std::size_t n = guard.Read(chunk.data(), chunk.size());
    if (XML_Parse(p, chunk.data(), static_cast<int>(n), n == 0 ? 1 : 0) != XML_STATUS_OK) {
      if (failure_) std::rethrow_exception(failure_);
      reading::Fail(SpreadsheetFailure::kCorrupt, where_ + "the XML is not well formed at line " +
                                                      std::to_string(XML_GetCurrentLineNumber(p)) +
                                                      ": " + XML_ErrorString(XML_GetErrorCode(p)));
    }
    if (n == 0) break;
  }
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace tuvo::xml
