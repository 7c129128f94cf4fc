// The reader's own XML parser for the large parts (worksheets and shared
// strings). It hands a handler the very events expat would (same elements,
// namespaces, attributes in document order, and the same character data,
// possibly cut into other pieces), several times faster, because it knows
// only what these parts need.
//
// What it reads: UTF-8 with an optional byte-order mark and XML declaration
// (version 1.0, encoding UTF-8, standalone); elements with ASCII names, with
// or without a namespace prefix; namespace declarations; attributes in either
// quote style; the five predefined entities and character references; line
// ends (CR LF and CR read as LF); CDATA sections; comments and processing
// instructions (skipped); whitespace around the root element.
//
// Everything else raises FastPathFailure and leaves the part to expat: input
// that is not well-formed or not namespace-well-formed, a document type
// declaration, another encoding, a name outside ASCII, a byte that is not a
// character of XML 1.0 in UTF-8, a tag, comment or CDATA section longer than
// its window. Expat then either reads the part, or fails it with the
// description users see.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/xml/markup_compat.h"
#include "spreadsheet/xml/markup_limits.h"
#include "spreadsheet/xml/xml_handler.h"
#include "spreadsheet/zip/byte_source.h"

namespace tuvo::xml {

class XmlScanner final : public XmlParser {
 public:
  static constexpr std::size_t kWindow = 256 * 1024;
  // `window` is the longest tag, comment or CDATA section read in place;
  // elements nested deeper than `max_depth` are left to the reference parser.
  XmlScanner(zip::ByteSource& source, XmlHandler& handler, std::size_t window = kWindow,
             std::size_t max_depth = kLargePartMarkup.max_depth);

  // The window for a part of `size` bytes: no larger than the part needs.
  static std::size_t WindowFor(std::uint64_t size) {
    return size + 1 < kWindow ? std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)
                              : kWindow;
  }
  ~XmlScanner() override;
  XmlScanner(const XmlScanner&) = delete;
  XmlScanner& operator=(const XmlScanner&) = delete;

  // Raises FastPathFailure as described above, and passes on whatever the
  // source or a handler raised.
  bool Run() override;
  void Pause() override { pause_ = true; }

 private:
  // kStart: before the byte-order mark and XML declaration, if any.
  enum class Where : std::uint8_t { kStart, kProlog, kContent, kEpilog, kEnd };
  enum class Step : std::uint8_t { kDone, kMore };  // kMore: the token goes on past the window

  // A prefix declared in scope (the default namespace is kept per element).
  // Each one links to the binding of the same prefix that it hides, so that
  // the prefixes in scope form a map from prefix to a stack of bindings.
  struct Binding {
    std::string prefix;
    std::string uri;
    Ns ns = Ns::kNone;
    std::size_t hidden = kNoBinding;  // the outer binding of the same prefix
  };
  static constexpr std::size_t kNoBinding = static_cast<std::size_t>(-1);
  struct PrefixHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // An element that is open.
  struct OpenElement {
    std::uint32_t name_begin = 0;  // its qualified name in names_
    std::uint32_t name_length = 0;
    std::uint32_t local_offset = 0;  // where the local name starts within it
    std::uint32_t bindings = 0;      // bindings_ before its own declarations
    Ns ns = Ns::kNone;
    Ns default_ns = Ns::kNone;  // the default namespace inside it
  };
  // An attribute as read, before namespaces are resolved.
  struct RawAttribute {
    const char* name = nullptr;  // in the window
    std::size_t length = 0;
    std::size_t colon = 0;        // offset of ':' in the name, 0 when none
    const char* begin = nullptr;  // a plain value: in the window, up to
    char* quote = nullptr;        // its closing quote; nullptr for a decoded one,
    std::size_t value = 0;        // which is at this offset in values_
    const char* text = nullptr;   // the value, NUL-terminated, once the tag is whole
    std::size_t size = 0;         // its length
  };
  static constexpr std::size_t kMaxAttributes = 32;

  bool Fill();
  Step StepProlog();
  Step StepContent();
  Step Text();
  Step Markup();
  Step StartTag();
  bool PlainStartTag();
  // Reads attributes in the plain form from `p` (just after the name) to the
  // tag's end into raw_; returns the byte after the tag, or nullptr.
  const char* PlainAttributes(const char* p, std::size_t& count, bool& empty);
  bool ValueCell();
  // Everything after the tag's last byte was read: resolves names, opens the
  // element and hands over its events.
  void FinishStartTag(const char* name, std::size_t name_length, std::size_t name_colon,
                      std::size_t count, bool plain, bool empty, const char* p);
  Step EndTag();
  Step Comment();
  Step ProcessingInstruction();
  Step CData();
  Step XmlDeclaration();
  void Emit(const char* begin, const char* end);
  // Reads the reference at `p` (at '&'): its character goes to `out`. Returns
  // the bytes it spans, or 0 when it runs past `end`.
  std::size_t Reference(const char* p, const char* end, char* out, std::size_t& out_length) const;
  void AppendValue(const char* data, std::size_t length);
  // Declarations, then the namespaces of the attributes into attributes_.
  void ResolveNamespaces(std::size_t count, OpenElement& element);
  void CloseElement();
  const Binding* FindBinding(std::string_view prefix) const;
  void DeclareNamespace(std::string_view prefix, std::string_view uri, OpenElement& element);

  zip::ByteSource& source_;
  MarkupCompatFilter filter_;
  std::size_t window_;
  std::size_t max_depth_;
  std::unique_ptr<char[]> buffer_;  // the window, and a NUL after its bytes
  char* pos_;                       // first byte not yet read
  char* end_;                       // end of the bytes in the buffer (a NUL is kept there)
  bool eof_ = false;
  bool pause_ = false;
  Where where_ = Where::kStart;

  // The current tag's attributes, read, then resolved; their values, each
  // ending in a NUL.
  RawAttribute raw_[kMaxAttributes];
  XmlAttribute attributes_[kMaxAttributes];
  std::string_view uris_[kMaxAttributes];
  std::size_t resolved_count_ = 0;
  std::unique_ptr<char[]> values_;
  std::size_t values_capacity_;
  std::size_t values_size_ = 0;

  std::vector<OpenElement> open_;  // the first depth_ are open
  std::size_t depth_ = 0;
  std::vector<char> names_;        // qualified names of the open elements, one after another,
  std::size_t names_size_ = 0;     // in the first names_size_ bytes
  std::vector<Binding> bindings_;  // in the order declared; the open elements' own at the end
  // Each prefix in scope -> its innermost binding in bindings_.
  std::unordered_map<std::string, std::size_t, PrefixHash, std::equal_to<>> innermost_;
};

}  // namespace tuvo::xml
