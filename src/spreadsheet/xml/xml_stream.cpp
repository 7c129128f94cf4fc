#include "spreadsheet/xml/xml_stream.h"

#include <cstring>

#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xml {
namespace {

// An expat name as the handler takes it: the namespace sorted, the local name.
inline void SplitName(const char* name, Ns& ns, std::string_view& local) {
  const ExpatName split = SplitExpatName(name);
  ns = split.ns.empty() ? Ns::kNone : ClassifyNamespace(split.ns);
  local = split.local;
}

}  // namespace

XmlStream::XmlStream(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits)
    : XmlStream(source, source.where(), handler, limits) {}

XmlStream::XmlStream(zip::ByteSource& source, const std::string& where, XmlHandler& handler,
                     const MarkupLimits& limits)
    : filter_(handler), driver_(source, where, limits, *this) {}

// Start and End are called only from the driver's handlers, made in this file
// by the constructor above: inline, they are folded into those handlers, so
// every element costs one call from expat and no more.
inline void XmlStream::Start(const char* name, const char** attributes) {
  Ns ns;
  std::string_view local;
  SplitName(name, ns, local);
  attributes_.clear();
  for (const char** p = attributes; *p != nullptr; p += 2) {
    XmlAttribute attribute;
    SplitName(p[0], attribute.ns, attribute.local);
    attribute.value = p[1];
    attribute.size = std::strlen(p[1]);
    attributes_.push_back(attribute);
  }
  filter_.Start(ns, local, XmlAttributes(attributes_.data(), attributes_.size()));
}

inline void XmlStream::End(const char* name) {
  Ns ns;
  std::string_view local;
  SplitName(name, ns, local);
  filter_.End(ns, local);
}

void XmlStream::ParseAll(zip::PartReader& source, XmlHandler& handler, const MarkupLimits& limits) {
  XmlStream stream(source, handler, limits);
  stream.driver_.ParseAll();
}

}  // namespace tuvo::xml
