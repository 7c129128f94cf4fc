// The narrow conversion must give exactly the bytes Windows code page 936
// writes with WideCharToMultiByte and flags 0.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "engine/escape_xml.h"
#include "engine/escaped_gbk.h"
#include "engine/gbk.h"

namespace {

struct Case {
  const char* what;
  std::u16string text;
  std::string bytes;
};

TEST(Gbk, ConvertsAsCodePage936) {
  const Case cases[] = {
      {"empty", u"", ""},
      {"ASCII, control characters and NUL pass unchanged",
       std::u16string(u"A\r\n\t~\x7f") + char16_t(0) + u"z",
       std::string("A\r\n\t~\x7f", 6) + '\0' + "z"},
      {"Chinese characters take two bytes", u"增值税发票",
       "\xD4\xF6\xD6\xB5\xCB\xB0\xB7\xA2\xC6\xB1"},
      {"full-width forms", u"（）：，", "\xA3\xA8\xA3\xA9\xA3\xBA\xA3\xAC"},
      {"yen sign is written best fit as the full-width yen", u"\u00A5", "\xA3\xA4"},
      {"full-width yen", u"\uFFE5", "\xA3\xA4"},
      {"euro sign is the single byte 0x80", u"\u20AC", "\x80"},
      {"middle dot best fit", u"\u00B7", "\xA1\xA4"},
      {"private use U+F8F5 is the single byte 0xFF", u"\uF8F5", "\xFF"},
      {"private use U+E000 is a user-defined code", u"\uE000", "\xAA\xA1"},
      {"a code unit without mapping is one question mark", u"\u0080", "?"},
      {"a lone surrogate is one question mark", std::u16string(1, char16_t(0xD800)), "?"},
      {"each half of a surrogate pair is one question mark", u"a\U0001F600b", "a??b"},
      {"Korean has no mapping", u"한", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tuvo::ToGbk(c.text), c.bytes) << c.what;
  }
}

TEST(Gbk, AppendsToExistingBytes) {
  std::string out = "<Gfmc>";
  tuvo::AppendGbk(u"甲&amp;乙", out);
  EXPECT_EQ(out, "<Gfmc>\xBC\xD7&amp;\xD2\xD2");
}

// Escaping and GBK in one pass give the bytes of the two one after the other,
// on texts long enough to fill the pass's buffer several times, entities and
// two-byte characters at every position across its ends.
TEST(Gbk, EscapedInOnePassAsInTwo) {
  const char16_t pieces[] = {u'a',
                             u'&',
                             u'<',
                             u'>',
                             u'\'',
                             u'"',
                             u'\n',
                             u'增',
                             u'\u20AC',
                             u'\u0080',
                             char16_t(0xD800),
                             u'\uFFE5',
                             u'7'};
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const std::size_t length = random() % 2000;
    for (std::size_t i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
    std::string fused = "<a>";
    tuvo::AppendEscapedGbk(text, fused);
    EXPECT_EQ(fused, "<a>" + tuvo::ToGbk(tuvo::EscapeXml(text))) << "round " << round;
  }
}

// The system's own code page 936 table: WideCharToMultiByte on Windows, the C
// library's iconv on Linux. Empty when the system has none, or for a
// character it cannot convert.
class SystemCp936 {
 public:
#ifdef _WIN32
  bool available() const { return IsValidCodePage(936) != 0; }
  std::optional<std::string> Convert(char16_t unit) const {
    const wchar_t in = static_cast<wchar_t>(unit);
    char buf[8];
    BOOL defaulted = FALSE;
    const int n = WideCharToMultiByte(936, 0, &in, 1, buf, sizeof buf, nullptr, &defaulted);
    if (n <= 0 || defaulted) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
  }
#else
  SystemCp936() : cd_(iconv_open("CP936", "UTF-16LE")) {}
  ~SystemCp936() {
    if (available()) iconv_close(cd_);
  }
  bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  std::optional<std::string> Convert(char16_t unit) const {
    char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    char buf[8];
    char* inp = in;
    char* outp = buf;
    std::size_t inleft = 2, outleft = sizeof buf;
    if (iconv(cd_, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1))
      return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(outp - buf));
  }

 private:
  iconv_t cd_;
#endif
};

// Every character of the CJK Unified Ideographs block that GBK holds must
// agree with the system's independent CP936 table.
TEST(Gbk, AgreesWithTheSystemTableOnUnifiedIdeographs) {
  const SystemCp936 system;
  if (!system.available()) GTEST_SKIP() << "no CP936 table on this system";
  int compared = 0;
  for (char16_t unit = 0x4E00; unit <= 0x9FA5; ++unit) {
    const std::optional<std::string> expected = system.Convert(unit);
    if (!expected) continue;
    ++compared;
    ASSERT_EQ(tuvo::ToGbk(std::u16string(1, unit)), *expected)
        << "U+" << std::hex << static_cast<unsigned>(unit);
  }
  EXPECT_EQ(compared, 0x9FA5 - 0x4E00 + 1);
}

}  // namespace
