// Narrow conversion of UTF-16 text to GBK as Windows code page 936 does it
// with WideCharToMultiByte and flags 0: best-fit mappings included, and a code
// unit with no mapping (a lone surrogate, each half of a surrogate pair, an
// unmapped character) becomes one '?' byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvo {

// The narrow code of one UTF-16 code unit: a single byte below 0x100, a lead
// and a trail byte as lead << 8 | trail, or 0 when code page 936 has none
// (the unit then becomes '?').
std::uint16_t GbkCode(char16_t unit);

// Appends the GBK bytes of `text` to `out`.
void AppendGbk(std::u16string_view text, std::string& out);

// The GBK bytes of `text`.
std::string ToGbk(std::u16string_view text);

}  // namespace tuvo
