/*
 * Turns the stored UTF-8 text of string items into UTF-16. The builder follows the nesting of an
 * item's elements, gathers the bytes of the current text element in raw_, and converts them when
 * that element ends. Conversion trims whitespace first, then decodes escapes, then transcodes the
 * stretches between them. Begin must come before the other events of an item, and the output
 * buffer may already hold earlier text, which stays untouched.
 */
#include "spreadsheet/xlsx/text_item.h"

#include "engine/utf8.h"
#include "spreadsheet/xlsx/fast_path.h"

namespace tuvo::xlsx {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an escape "_xHHHH_" at the start of `s`, or -1.
int EscapeAt(std::string_view s) {
  // The shortest match is seven bytes: "_x000D_" gives 13. Longer input is fine, as only the start
  // is examined.
  if (s.size() < 7 || s[0] != '_' || s[1] != 'x' || s[6] != '_') return -1;
  int value = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    const int d = HexDigit(s[i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

}  // namespace

void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out) {
  // The units gather in a small buffer appended a few hundred at a time, not
  // pushed one by one.
  char16_t units[256];
  std::size_t n = 0;
  const auto push = [&](char16_t unit) { units[n++] = unit; };
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    if (n > std::size(units) - 2) {  // room for a surrogate pair
      out.append(units, n);
      n = 0;
    }
    // Runs of ASCII are the common case.
    if (*p < 0x80) {
      push(static_cast<char16_t>(*p++));
      continue;
    }
    const Utf8Character sequence = DecodeUtf8Sequence(p, end);
    if (sequence.length == 0) {
      push(u'\uFFFD');
      // A sequence cut off by the end of the input becomes a single U+FFFD. Other invalid input
      // costs one byte per U+FFFD, so decoding resumes at the next byte.
      if (sequence.cut_short) break;
      ++p;
      continue;
    }
    p += sequence.length;
    std::uint32_t cp = sequence.code_point;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into 0x3D and 0x200 and gives the pair D83D DE00.
      cp -= 0x10000;
      push(static_cast<char16_t>(0xD800 + (cp >> 10)));
      push(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      push(static_cast<char16_t>(cp));
    }
  }
  out.append(units, n);
}

void AppendXstring(std::string_view text, std::u16string& out) {
  std::size_t done = 0;
  std::size_t pos = text.find("_x");
  while (pos != std::string_view::npos) {
    const int unit = EscapeAt(text.substr(pos));
    if (unit < 0) {
      // Advancing by one keeps an escape that starts inside the failed match: "_x_x0041_" becomes
      // "_xA".
      pos = text.find("_x", pos + 1);
      continue;
    }
    AppendUtf8AsUtf16(text.substr(done, pos - done), out);
    // The unit is appended as it is, so two escapes in a row can form a surrogate pair.
    out.push_back(static_cast<char16_t>(unit));
    // Decoded output is not scanned again: "_x005F_x000D_" yields "_" followed by the literal
    // "x000D_".
    done = pos + 7;
    pos = text.find("_x", done);
  }
  AppendUtf8AsUtf16(text.substr(done), out);
}

void AppendElementText(std::string_view raw, bool preserve_space, bool keep_blank_run,
                       std::u16string& out) {
  if (!preserve_space) {
    // Trimming sees the text before escapes are decoded, so whitespace written as an escape
    // survives: "a_x0020_ " keeps one space after the a.
    const std::string_view trimmed = TrimXmlWhitespace(raw);
    if (!trimmed.empty() || !keep_blank_run) raw = trimmed;
  }
  AppendXstring(raw, out);
}

void StringItemBuilder::Begin(const xml::XmlAttributes& attributes, std::u16string* out) {
  out_ = out;
  start_size_ = out->size();
  raw_.clear();
  depth_ = 0;
  text_depth_ = -1;
  skip_depth_ = -1;
  item_preserve_ = attributes.PreservesSpace();
  run_preserve_ = false;
  text_preserve_ = false;
  in_run_ = false;
  overflowed_ = false;
}

void StringItemBuilder::StartElement(xml::Ns ns, std::string_view local,
                                     const xml::XmlAttributes& attributes) {
  const int depth = depth_++;
  if (skip_depth_ >= 0 || text_depth_ >= 0 || ns != xml::Ns::kMain) return;
  if (depth == 0) {
    if (local == "t") {
      text_depth_ = depth;
      // Space preservation is inherited: from the item to its own text, and through the run for
      // text inside one.
      text_preserve_ = item_preserve_ || attributes.PreservesSpace();
      in_run_ = false;
      raw_.clear();
    } else if (local == "r") {
      in_run_ = true;
      run_preserve_ = item_preserve_ || attributes.PreservesSpace();
    } else if (local == "rPh" || local == "phoneticPr") {
      skip_depth_ = depth;
    }
  } else if (depth == 1 && in_run_ && local == "t") {
    text_depth_ = depth;
    text_preserve_ = run_preserve_ || attributes.PreservesSpace();
    raw_.clear();
  }
}

void StringItemBuilder::EndElement() {
  const int depth = --depth_;
  if (depth == skip_depth_) {
    skip_depth_ = -1;
    return;
  }
  if (depth == text_depth_) {
    text_depth_ = -1;
    if (overflowed_) return;
    // Depth 1 means the text sat in a run, the one case where a blank text is kept.
    AppendElementText(raw_, text_preserve_, /*keep_blank_run=*/depth == 1, *out_);
    if (out_->size() - start_size_ > limit_) Overflow();
    return;
  }
  if (depth == 0) in_run_ = false;
}

// Drops the whole item, not just the excess, and cuts the buffer back to its size at Begin. Later
// text of the item is then ignored until the next Begin.
void StringItemBuilder::Overflow() {
  overflowed_ = true;
  out_->resize(start_size_);
  raw_.clear();
}

void StringItemBuilder::Text(std::string_view text) {
  if (text_depth_ < 0 || skip_depth_ >= 0 || overflowed_) return;
  if (raw_.size() > limit_ * 4 + 64) {
    Overflow();
    return;
  }
  // Written as a subtraction so that the sum cannot wrap. It cannot go below zero, since raw_
  // grows only by pieces that passed this test.
  if (text.size() > fast_path_limit_ - raw_.size()) {
    throw zip::FastPathFailure("a string item longer than the fast path reads");
  }
  raw_.append(text);
}

}  // namespace tuvo::xlsx
