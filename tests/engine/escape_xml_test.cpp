/*
 * Checks the escaping of the five XML special characters on UTF-16 text through both entry points,
 * the one that returns a new string and the one that appends to an existing string.
 */
#include "engine/escape_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace tuvo {
namespace {

struct Case {
  const char* what;
  std::u16string text;
  std::u16string escaped;
};

// Escaping is not idempotent: an ampersand that already begins an entity is replaced too, so text
// must pass through it only once.
TEST(EscapeXml, ReplacesEachOfTheFiveCharactersOnceAndNothingElse) {
  const Case cases[] = {
      {"empty", u"", u""},
      {"ampersand", u"A&B", u"A&amp;B"},
      {"angle brackets", u"<>", u"&lt;&gt;"},
      {"apostrophe", u"'", u"&apos;"},
      {"quotation mark", u"\"", u"&quot;"},
      {"an entity is escaped again", u"&amp;", u"&amp;amp;"},
      {"adjacent characters", u"&&<'\"", u"&amp;&amp;&lt;&apos;&quot;"},
      {"blanks, controls and line breaks pass", u" a\tb\r\nc\x01 ", u" a\tb\r\nc\x01 "},
      {"non-ASCII passes, lone surrogates too", u"中文&\xD800", u"中文&amp;\xD800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapeXml(c.text), c.escaped);
    // The starting text shows that appending keeps what the string already holds.
    std::u16string appended = u"kept";
    AppendEscapedXml(c.text, appended);
    EXPECT_EQ(appended, u"kept" + c.escaped);
  }
}

}  // namespace
}  // namespace tuvo
