/*
 * Converts between UTF-16 and UTF-8 one code point at a time, in a single pass each way. Bad input
 * never stops a conversion: a sequence that is rejected leaves U+FFFD in the output and reading
 * goes on.
 */
#include "engine/utf8.h"

namespace tuvo {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the worst case, since a surrogate pair turns two units into four
  // bytes.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra ++i then skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // char may be signed, which would make the comparisons with 0x80 and above fail.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b0 = byte(i);
    std::size_t length = 1;
    char32_t c = b0;
    char32_t minimum = 0;
    if (b0 >= 0xF0 && b0 < 0xF8) {
      length = 4, c = b0 & 0x07u, minimum = 0x10000;
    } else if (b0 >= 0xE0) {
      length = 3, c = b0 & 0x0Fu, minimum = 0x800;
    } else if (b0 >= 0xC0) {
      length = 2, c = b0 & 0x1Fu, minimum = 0x80;
    } else if (b0 >= 0x80) {
      length = 0;  // a continuation byte alone
    }
    // The length test comes first so that the loop never reads past the end of text.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    // Refuses overlong forms: C0 80 decodes to 0, below the minimum of 0x80.
    if (valid && length > 1 && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      out.push_back(u'\uFFFD');
      // Moves one byte only, so a valid character inside a broken sequence survives: E4 B8 41
      // gives U+FFFD twice, then "A".
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return out;
}

}  // namespace tuvo
