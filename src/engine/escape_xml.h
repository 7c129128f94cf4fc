// XML escaping of cell text, over UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// The text with each of the five characters replaced by its entity:
// & becomes &amp;, < &lt;, > &gt;, ' &apos;, " &quot;. Every other code unit
// (control characters, line breaks, blanks, anything non-ASCII) passes
// unchanged; nothing is trimmed. Each character is escaped exactly once, so a
// text that already holds an entity is escaped again (&amp; becomes &amp;amp;).
std::u16string EscapeXml(std::u16string_view text);

// The same, appended to `out` (lets a caller reuse one buffer for every cell).
void AppendEscapedXml(std::u16string_view text, std::u16string& out);

}  // namespace tuvo
