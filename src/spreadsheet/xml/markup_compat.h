// Markup compatibility blocks (ECMA-376's markup compatibility and
// extensibility rules) as the reader takes them: mc:AlternateContent and
// mc:Fallback are transparent, so the fallback content reads as if written in
// their place; mc:Choice is dropped with everything inside it. Every parser
// passes its events through this filter.
#pragma once

#include <string_view>

#include "spreadsheet/xml/xml_handler.h"

namespace tuvo::xml {

class MarkupCompatFilter {
 public:
  explicit MarkupCompatFilter(XmlHandler& handler) : handler_(handler) {}

  void Start(Ns ns, std::string_view local, const XmlAttributes& attributes) {
    const int depth = depth_++;
    if (skip_until_depth_ >= 0) return;
    if (ns == Ns::kMarkupCompat) {
      if (local == "Choice") skip_until_depth_ = depth;
      return;  // AlternateContent and Fallback are transparent
    }
    handler_.StartElement(ns, local, attributes);
  }

  void End(Ns ns, std::string_view local) {
    const int depth = --depth_;
    if (skip_until_depth_ >= 0) {
      if (depth == skip_until_depth_) skip_until_depth_ = -1;
      return;
    }
    if (ns == Ns::kMarkupCompat) return;
    handler_.EndElement(ns, local);
  }

  void Text(std::string_view text) {
    if (skip_until_depth_ >= 0) return;
    handler_.Text(text);
  }

  // As the five events XmlHandler::ValueCell stands for.
  void ValueCell(Ns ns, const XmlAttributes& attributes, std::string_view text) {
    if (skip_until_depth_ >= 0) return;  // inside mc:Choice: all five are dropped
    if (ns == Ns::kMarkupCompat) {
      Start(ns, "c", attributes);
      Start(ns, "v", XmlAttributes(nullptr, 0));
      if (!text.empty()) Text(text);
      End(ns, "v");
      End(ns, "c");
      return;
    }
    handler_.ValueCell(ns, attributes, text);
  }

 private:
  XmlHandler& handler_;
  int depth_ = 0;
  int skip_until_depth_ = -1;  // inside mc:Choice: events are dropped until this depth closes
};

}  // namespace tuvo::xml
