// UTF-16 text as UTF-8 and back: a lone surrogate, or a byte that starts no
// valid UTF-8 sequence, becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tuvo {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

}  // namespace tuvo
