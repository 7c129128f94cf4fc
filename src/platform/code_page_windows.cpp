#include <windows.h>

#include "platform/code_page.h"

namespace tuvo::platform {
namespace {

unsigned WindowsCodePage(std::uint16_t id) {
  switch (id) {
    case 367:
      return 20127;  // US-ASCII
    case 0x8000:
      return 10000;  // Macintosh Roman
    case 0x8001:
      return 1252;
    default:
      return id;
  }
}

// Decodes `bytes` whole into `out`; false when they are not valid in the code page.
bool Decode(unsigned code_page, const std::uint8_t* bytes, int size, std::u16string& out) {
  const auto* in = reinterpret_cast<const char*>(bytes);
  DWORD flags = MB_ERR_INVALID_CHARS;
  int n = MultiByteToWideChar(code_page, flags, in, size, nullptr, 0);
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {  // code pages that take no flags
    flags = 0;
    n = MultiByteToWideChar(code_page, flags, in, size, nullptr, 0);
  }
  if (n <= 0) return false;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(n));
  MultiByteToWideChar(code_page, flags, in, size, reinterpret_cast<wchar_t*>(out.data() + at), n);
  return true;
}

}  // namespace

CodePageDecoder::CodePageDecoder(std::uint16_t id) {
  const unsigned code_page = WindowsCodePage(id);
  if (IsValidCodePage(code_page)) code_page_ = code_page;
}

CodePageDecoder::~CodePageDecoder() = default;

bool CodePageDecoder::supported() const { return code_page_ != 0; }

void CodePageDecoder::Append(std::span<const std::uint8_t> bytes, std::u16string& out) const {
  if (bytes.empty() || Decode(code_page_, bytes.data(), static_cast<int>(bytes.size()), out))
    return;
  // Some sequence is invalid: a character at a time, each invalid one a U+FFFD.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length =
        IsDBCSLeadByteEx(code_page_, bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
    if (Decode(code_page_, bytes.data() + i, static_cast<int>(length), out)) {
      i += length;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
    }
  }
}

}  // namespace tuvo::platform
