/*
 * Converts bytes of a numbered code page to UTF-16 through iconv. The constructor turns the number
 * into an iconv name and opens one descriptor, which the Append calls share and the destructor
 * closes. Append needs supported() to be true and adds to the end of the caller's string, with
 * U+FFFD where input cannot be converted.
 */
#include <iconv.h>

#include <cerrno>
#include <vector>

#include "platform/code_page.h"

namespace tuvo::platform {
namespace {

// The iconv name of a code page number.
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

CodePageDecoder::CodePageDecoder(std::uint16_t id) {
  const iconv_t cd = iconv_open("UTF-16LE", IconvName(id).c_str());
  // iconv_open reports failure as -1 rather than null, so only a good descriptor is stored.
  if (cd != reinterpret_cast<iconv_t>(-1)) converter_ = cd;
}

CodePageDecoder::~CodePageDecoder() {
  if (converter_ != nullptr) iconv_close(static_cast<iconv_t>(converter_));
}

bool CodePageDecoder::supported() const { return converter_ != nullptr; }

void CodePageDecoder::Append(std::span<const std::uint8_t> bytes, std::u16string& out) const {
  const iconv_t cd = static_cast<iconv_t>(converter_);
  // Puts the shared descriptor back in its initial shift state, so nothing carries over from an
  // earlier Append.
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
      // UTF-16LE has the low byte first: AC 20 becomes 0x20AC.
      out.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(buffer[i]) |
                                          (static_cast<std::uint8_t>(buffer[i + 1]) << 8)));
    }
    if (result != static_cast<std::size_t>(-1) || in_left == 0) break;
    if (errno == E2BIG) continue;
    // An invalid or incomplete sequence: one replacement character, skip a byte.
    out.push_back(u'\uFFFD');
    // iconv leaves `in` at the start of the sequence it refused, so conversion resumes one byte
    // further on.
    ++in;
    --in_left;
    if (in_left == 0) break;
  }
}

}  // namespace tuvo::platform
