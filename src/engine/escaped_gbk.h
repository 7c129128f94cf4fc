// The two conversions of a cell's text on its way into the output file, XML
// escaping (escape_xml.h) and then GBK (gbk.h), in one pass and without an
// escaped copy of the text in between. Escaping only puts ASCII entities in
// place of ASCII characters, and GBK leaves ASCII as it is, so the bytes are
// the same as GBK of the escaped text.
#pragma once

#include <string>
#include <string_view>

namespace tuvo {

// Appends to `out` the bytes AppendGbk gives for EscapeXml(text).
void AppendEscapedGbk(std::u16string_view text, std::string& out);

}  // namespace tuvo
