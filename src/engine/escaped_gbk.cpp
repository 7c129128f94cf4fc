#include "engine/escaped_gbk.h"

#include "engine/gbk.h"

namespace tuvo {

void AppendEscapedGbk(std::u16string_view text, std::string& out) {
  std::size_t run = 0;  // start of the text not yet converted
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity;
    switch (text[i]) {
      case u'&':
        entity = "&amp;";
        break;
      case u'<':
        entity = "&lt;";
        break;
      case u'>':
        entity = "&gt;";
        break;
      case u'\'':
        entity = "&apos;";
        break;
      case u'"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    AppendGbk(text.substr(run, i - run), out);
    out.append(entity);
    run = i + 1;
  }
  AppendGbk(text.substr(run), out);
}

}  // namespace tuvo
