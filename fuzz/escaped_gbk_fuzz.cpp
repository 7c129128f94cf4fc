// Any sequence of UTF-16 code units: escaping and GBK in one pass give the
// bytes of GBK after escaping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/escape_xml.h"
#include "engine/escaped_gbk.h"
#include "engine/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  std::string fused = "prefix";
  tuvo::AppendEscapedGbk(text, fused);
  if (fused != "prefix" + tuvo::ToGbk(tuvo::EscapeXml(text))) std::abort();
  return 0;
}
