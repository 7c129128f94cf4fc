/*
 * Turns the byte strings of .xls records into UTF-16 and measures how many bytes a number of
 * characters takes. CodePage's constructor sets the lead-byte ranges that ByteCount measures with
 * and the decoder that Append uses; callers measure first, then decode.
 */
#include "spreadsheet/xls/text_encoding.h"

#include <cstdint>

#include "engine/utf8.h"

namespace tuvo::xls {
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
  // These ids get no decoder: with decoder_ null, Append widens each byte to one unit.
  if (id == 1200 || id == 21010) {
    identity_ = true;
    return;
  }
  decoder_ = std::make_unique<platform::CodePageDecoder>(id);
  if (!decoder_->supported()) decoder_.reset();
}

CodePage::~CodePage() = default;

std::size_t CodePage::ByteCount(std::span<const std::uint8_t> bytes, std::size_t chars) const {
  // Without a lead-byte range, each character is one byte.
  if (lead_low_ == 0) return chars <= bytes.size() ? chars : SIZE_MAX;
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars; ++n) {
    if (at >= bytes.size()) return SIZE_MAX;
    const std::uint8_t b = bytes[at];
    const bool lead = (b >= lead_low_ && b <= lead_high_) ||
                      (lead_low2_ != 0 && b >= lead_low2_ && b <= lead_high2_);
    at += lead ? 2 : 1;
  }
  // A lead byte at the very end steps past it: in code page 932, two characters of 82 A0 41 take 3
  // bytes, but 41 82 gives SIZE_MAX.
  return at <= bytes.size() ? at : SIZE_MAX;
}

void CodePage::Append(std::span<const std::uint8_t> bytes, std::u16string& out) const {
  if (decoder_ == nullptr) {
    AppendCompressed(bytes, out);
    return;
  }
  decoder_->Append(bytes, out);
}

}  // namespace tuvo::xls
