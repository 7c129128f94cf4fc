#include "spreadsheet/xls/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "engine/utf8.h"

namespace tuvo::xls {
namespace {

// The iconv name of a Windows or Macintosh code page number as CODEPAGE stores it.
std::string IconvName(std::uint16_t id) {
  switch (id) {
    case 367:
      return "ASCII";
    case 0x8000:  // Macintosh Roman, as BIFF2-5 files from Mac Excel write it
    case 10000:
      return "MACINTOSH";
    case 0x8001:
      return "CP1252";
    case 10006:
      return "MAC-GREEK";
    case 10007:
      return "MAC-CYRILLIC";
    case 10029:
      return "MAC-CENTRALEUROPE";
    case 10079:
      return "MAC-IS";
    case 10081:
      return "MAC-TURKISH";
    default:
      return "CP" + std::to_string(id);
  }
}

}  // namespace

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

void AppendCompressed(std::span<const std::uint8_t> bytes, std::u16string& out) {
  for (const std::uint8_t b : bytes) out.push_back(static_cast<char16_t>(b));
}

void AppendUtf16Le(std::span<const std::uint8_t> bytes, std::u16string& out) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
}

CodePage::CodePage(std::uint16_t id) : id_(id) {
  switch (id) {
    case 932:  // Shift_JIS
      lead_low_ = 0x81, lead_high_ = 0x9F, lead_low2_ = 0xE0, lead_high2_ = 0xFC;
      break;
    case 936:  // GBK
    case 949:  // Unified Hangul Code
    case 950:  // Big5
      lead_low_ = 0x81, lead_high_ = 0xFE;
      break;
    default:
      break;
  }
  if (id == 1200 || id == 21010) {
    identity_ = true;
    return;
  }
  const iconv_t cd = iconv_open("UTF-16LE", IconvName(id).c_str());
  if (cd != reinterpret_cast<iconv_t>(-1)) converter_ = cd;
}

CodePage::~CodePage() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

std::size_t CodePage::ByteCount(std::span<const std::uint8_t> bytes, std::size_t chars) const {
  if (lead_low_ == 0) return chars <= bytes.size() ? chars : SIZE_MAX;
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars; ++n) {
    if (at >= bytes.size()) return SIZE_MAX;
    const std::uint8_t b = bytes[at];
    const bool lead = (b >= lead_low_ && b <= lead_high_) ||
                      (lead_low2_ != 0 && b >= lead_low2_ && b <= lead_high2_);
    at += lead ? 2 : 1;
  }
  return at <= bytes.size() ? at : SIZE_MAX;
}

void CodePage::Append(std::span<const std::uint8_t> bytes, std::u16string& out) const {
  if (converter_ == nullptr) {
    AppendCompressed(bytes, out);
    return;
  }
  const iconv_t cd = static_cast<iconv_t>(converter_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> buffer(bytes.size() * 4 + 16);
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
  std::size_t in_left = bytes.size();
  while (true) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    const std::size_t result = iconv(cd, in_left > 0 ? &in : nullptr, &in_left, &dst, &dst_left);
    const std::size_t produced = buffer.size() - dst_left;
    for (std::size_t i = 0; i + 1 < produced; i += 2) {
      out.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(buffer[i]) |
                                          (static_cast<std::uint8_t>(buffer[i + 1]) << 8)));
    }
    if (result != static_cast<std::size_t>(-1) || in_left == 0) break;
    if (errno == E2BIG) continue;
    // An invalid or incomplete sequence: one replacement character, skip a byte.
    out.push_back(u'\uFFFD');
    ++in;
    --in_left;
    if (in_left == 0) break;
  }
}

}  // namespace tuvo::xls
