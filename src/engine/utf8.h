// UTF-16 text as UTF-8, for messages: a lone surrogate becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace tuvo {

std::string ToUtf8(std::u16string_view text);

}  // namespace tuvo
