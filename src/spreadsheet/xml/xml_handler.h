// What the reader's part handlers see of XML, whichever parser produced it:
// elements with their namespace sorted into the few the reader tells apart
// (so a prefix such as x:c or ns:id never matters, and the transitional and
// strict Office Open XML namespaces read alike), their attributes, and text.
//
// Two parsers produce these events: expat (xml_stream.h), which reads every
// part, and the reader's own scanner (xml_scanner.h), which reads the large
// parts when nothing about them is unusual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tuvo::xml {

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

// One attribute of a start tag: its namespace (kNone for an attribute without
// a prefix), local name and value (NUL-terminated), in document order.
struct XmlAttribute {
  Ns ns = Ns::kNone;
  std::string_view local;
  const char* value = nullptr;
  std::size_t size = 0;  // of the value, in bytes
};

// The attributes of a start tag; namespace declarations are not among them.
class XmlAttributes {
 public:
  XmlAttributes(const XmlAttribute* items, std::size_t count) : items_(items), count_(count) {}
  // The value of a namespace-less attribute (such as r, t, s), or nullptr.
  const char* Find(std::string_view local) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (items_[i].ns == Ns::kNone && items_[i].local == local) return items_[i].value;
    }
    return nullptr;
  }
  // The same as a view; a null view (data() == nullptr) when absent.
  std::string_view FindView(std::string_view local) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (items_[i].ns == Ns::kNone && items_[i].local == local) {
        return std::string_view(items_[i].value, items_[i].size);
      }
    }
    return {};
  }
  // The value of an attribute in namespace `ns` (never kNone), or nullptr.
  const char* Find(Ns ns, std::string_view local) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (items_[i].ns != Ns::kNone && items_[i].ns == ns && items_[i].local == local) {
        return items_[i].value;
      }
    }
    return nullptr;
  }
  std::size_t size() const { return count_; }
  const XmlAttribute& operator[](std::size_t i) const { return items_[i]; }
  // True when xml:space="preserve" is given.
  bool PreservesSpace() const {
    const char* space = Find(Ns::kXml, "space");
    return space != nullptr && std::string_view(space) == "preserve";
  }

 private:
  const XmlAttribute* items_;
  std::size_t count_;
};

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void StartElement(Ns ns, std::string_view local, const XmlAttributes& attributes) = 0;
  virtual void EndElement(Ns ns, std::string_view local) = 0;
  // Character data, in pieces of any size (never empty); handlers join them.
  virtual void Text(std::string_view text) = 0;
  // A worksheet cell holding only its value: <c> in namespace `ns` with
  // `attributes`, whose whole content is <v> without attributes holding
  // `text` (possibly empty). A parser may hand such a cell over in this one
  // call; it stands for the five events below, which a handler may take
  // faster.
  virtual void ValueCell(Ns ns, const XmlAttributes& attributes, std::string_view text) {
    StartElement(ns, "c", attributes);
    StartElement(ns, "v", XmlAttributes(nullptr, 0));
    if (!text.empty()) Text(text);
    EndElement(ns, "v");
    EndElement(ns, "c");
  }
};

// A parser that hands a part's events to a handler and can stop after any of
// them, so that a reader can pull one row at a time.
class XmlParser {
 public:
  virtual ~XmlParser() = default;
  // Parses until a handler calls Pause (returns true) or the document ends
  // (returns false).
  virtual bool Run() = 0;
  // Called from inside a handler: Run returns after the current event.
  virtual void Pause() = 0;
};

}  // namespace tuvo::xml
