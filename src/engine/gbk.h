// Narrow conversion of UTF-16 text to GBK as Windows code page 936 does it
// with WideCharToMultiByte and flags 0: best-fit mappings included, and a code
// unit with no mapping (a lone surrogate, each half of a surrogate pair, an
// unmapped character) becomes one '?' byte.
#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Appends the GBK bytes of `text` to `out`.
void AppendGbk(std::u16string_view text, std::string& out);

// The GBK bytes of `text`.
std::string ToGbk(std::u16string_view text);

}  // namespace tuvo
