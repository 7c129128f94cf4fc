// UTF-16 text as UTF-8 and back: a lone surrogate, or a byte that starts no
// valid UTF-8 sequence, becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tuvo {

// One character of UTF-8 text.
struct Utf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;  // its bytes; 0 when no well-formed sequence starts there
  bool cut_short = false;  // a lead byte whose sequence runs past the end of the text
};

// Decodes the sequence at `p`, a byte from 0x80 up, before `end`: length 0 for
// a byte that starts no sequence (a continuation byte, 0xF8 and up), for a
// sequence cut short by `end` or by a byte that does not continue it, and for
// an overlong form, a surrogate or a code point past U+10FFFF. The readers'
// text and the command line's JSON decide alike with it.
inline Utf8Character DecodeUtf8Sequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  Utf8Character sequence;
  std::size_t length = 0;
  char32_t minimum = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    c = lead & 0x1Fu, length = 2, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c = lead & 0x0Fu, length = 3, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c = lead & 0x07u, length = 4, minimum = 0x10000;
  } else {
    return sequence;
  }
  if (static_cast<std::size_t>(end - p) < length) {
    sequence.cut_short = true;
    return sequence;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return sequence;
    c = (c << 6) | (p[k] & 0x3Fu);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return sequence;
  sequence.code_point = c;
  sequence.length = length;
  return sequence;
}

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace tuvo
