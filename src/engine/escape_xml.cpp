/*
 * Copies text one UTF-16 code unit at a time, putting an entity in place of each markup character;
 * EscapeXml runs the appending form into a fresh string.
 */
#include "engine/escape_xml.h"

namespace tuvo {

void AppendEscapedXml(std::u16string_view text, std::u16string& out) {
  for (const char16_t unit : text) {
    switch (unit) {
      case u'&':
        out.append(u"&amp;");
        break;
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      case u'\'':
        out.append(u"&apos;");
        break;
      case u'"':
        out.append(u"&quot;");
        break;
      default:
        out.push_back(unit);
        break;
    }
  }
}

std::u16string EscapeXml(std::u16string_view text) {
  std::u16string escaped;
  // Room for text without entities; each entity makes the result longer.
  escaped.reserve(text.size());
  AppendEscapedXml(text, escaped);
  return escaped;
}

}  // namespace tuvo
