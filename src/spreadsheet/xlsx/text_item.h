// The text of a string item, as Excel reads it: a shared string (<si>), an
// inline string (<is>) or a formula's string result (<v> of t="str").
//
// - An item holds one <t>, or rich-text runs (<r>) whose <t> texts are joined;
//   run formatting (<rPr>) is ignored.
// - Phonetic runs (<rPh>) and phonetic properties are not part of the value.
// - A <t> without xml:space="preserve" loses its leading and trailing XML
//   whitespace (space, tab, CR, LF); a run whose <t> is nothing but whitespace
//   keeps it, as Excel shows the space between two formatted words.
// - _xHHHH_ (exactly four hex digits) stands for the UTF-16 code unit HHHH;
//   Excel writes a literal "_x000D_" as "_x005F_x000D_".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/xml/xml_handler.h"

namespace tuvo::xlsx {

// On the fast path, the most bytes of stored text one <t> may hold before the
// reference path is asked to read the part. Up to this size the item's length
// test (set_limit) comes out the same however the parser cuts the text.
inline constexpr std::size_t kFastPathItemBytes = 4u << 20;

// Appends UTF-8 text to UTF-16 text (invalid bytes become U+FFFD).
void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out);

// Appends ST_Xstring text: UTF-8 with _xHHHH_ escapes, decoded.
void AppendXstring(std::string_view text, std::u16string& out);

// Leading and trailing XML whitespace removed.
inline std::string_view TrimXmlWhitespace(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Appends the text of one <t> (or <v>) element as Excel keeps it.
void AppendElementText(std::string_view raw, bool preserve_space, bool keep_blank_run,
                       std::u16string& out);

// Collects the text of one string item from the events inside it. The owner
// forwards every event between the item's start tag and its end tag; the text
// goes to the owner's buffer.
class StringItemBuilder {
 public:
  // Starts an item whose start tag carried `attributes`; text goes to `out`.
  void Begin(const xml::XmlAttributes& attributes, std::u16string* out);
  void StartElement(xml::Ns ns, std::string_view local, const xml::XmlAttributes& attributes);
  void EndElement();
  void Text(std::string_view text);
  // Caps the text of one item (in UTF-16 code units); beyond it, `overflowed()`.
  void set_limit(std::size_t limit) { limit_ = limit; }
  // On the fast path: a <t> holding more than `bytes` of stored text raises
  // FastPathFailure (see kFastPathItemBytes). Must not exceed 4 * limit + 64.
  void set_fast_path_limit(std::size_t bytes) { fast_path_limit_ = bytes; }
  bool overflowed() const { return overflowed_; }

 private:
  void Overflow();

  std::u16string* out_ = nullptr;
  std::size_t start_size_ = 0;
  std::size_t limit_ = static_cast<std::size_t>(-1);
  std::size_t fast_path_limit_ = static_cast<std::size_t>(-1);
  std::string raw_;      // the current <t>, as parsed
  int depth_ = 0;        // 0 = directly inside the item
  int text_depth_ = -1;  // depth of the <t> being collected, -1 when none
  int skip_depth_ = -1;  // inside <rPh> or <phoneticPr>
  bool item_preserve_ = false;
  bool run_preserve_ = false;
  bool text_preserve_ = false;
  bool in_run_ = false;
  bool overflowed_ = false;
};

}  // namespace tuvo::xlsx
