// 8-bit text in a Windows or Macintosh code page, as old workbooks store it,
// decoded to UTF-16: through the C library's iconv on Linux, through the
// system's own code page tables on Windows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tuvo::platform {

class CodePageDecoder {
 public:
  // `id` is a Windows code page number (936 GBK, 1252 Western), or 0x8000
  // (Macintosh Roman) and 0x8001 (1252) as Excel's CODEPAGE record writes them.
  explicit CodePageDecoder(std::uint16_t id);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // False when this system cannot decode the code page.
  bool supported() const;
  // Appends the characters of `bytes`; a byte sequence that is not valid in
  // the code page becomes one U+FFFD, and decoding goes on at the next byte.
  void Append(std::span<const std::uint8_t> bytes, std::u16string& out) const;

 private:
#ifdef _WIN32
  unsigned code_page_ = 0;  // 0 when unsupported
#else
  void* converter_ = nullptr;  // iconv_t
#endif
};

}  // namespace tuvo::platform
