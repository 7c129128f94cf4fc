// Text as .xls files store it: UTF-16LE strings, "compressed" strings that
// keep only the low byte of each UTF-16 unit, and (in BIFF5) 8-bit strings in
// the code page that the workbook's CODEPAGE record names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace tuvo::xls {

// UTF-8 of UTF-16 text, for descriptions; a lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view text);

// Appends the characters of a compressed string: each byte is a UTF-16 unit
// whose high byte is zero.
void AppendCompressed(std::span<const std::uint8_t> bytes, std::u16string& out);

// Appends UTF-16LE text held in `bytes` (an odd last byte is ignored).
void AppendUtf16Le(std::span<const std::uint8_t> bytes, std::u16string& out);

// The code page of a workbook's 8-bit strings (CODEPAGE record; 1252 when the
// record is absent), decoded by the system (platform/code_page.h).
class CodePage {
 public:
  explicit CodePage(std::uint16_t id = 1252);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  std::uint16_t id() const { return id_; }
  // False when the system cannot decode this code page.
  bool Supported() const { return identity_ || decoder_ != nullptr; }
  // Appends the decoded characters of `bytes`; a byte sequence that is not
  // valid in the code page becomes U+FFFD.
  void Append(std::span<const std::uint8_t> bytes, std::u16string& out) const;

  // The bytes that the first `chars` characters of `bytes` take; SIZE_MAX
  // when `bytes` ends before the last of them. BIFF5 counts a string's length in characters, which
  // in the double-byte code pages of Chinese, Japanese and Korean (936, 950, 932, 949) may take two
  // bytes each.
  std::size_t ByteCount(std::span<const std::uint8_t> bytes, std::size_t chars) const;

  // Appends the decoded first `chars` characters of `bytes`, or all of
  // `bytes` when it holds fewer.
  void AppendChars(std::span<const std::uint8_t> bytes, std::size_t chars,
                   std::u16string& out) const {
    Append(bytes.first(std::min(ByteCount(bytes, chars), bytes.size())), out);
  }

 private:
  std::uint16_t id_;
  bool identity_ = false;  // bytes are Latin-1 (code page 1200: strings stored compressed)
  // Lead bytes of double-byte characters: one or two ranges (0 when none).
  std::uint8_t lead_low_ = 0, lead_high_ = 0;
  std::uint8_t lead_low2_ = 0, lead_high2_ = 0;
  std::unique_ptr<platform::CodePageDecoder> decoder_;
};

}  // namespace tuvo::xls
