// OpenDocument data styles as Excel format codes: what LibreOffice and
// Gnumeric write for numbers, currency (a currency style, or a number style
// with a "¥" text), percentages, dates, times, booleans and texts, with their
// conditional sections, and the kind the one classifier gives each.
#include "spreadsheet/ods/data_styles.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>

namespace tuvo::ods {
namespace {

// Read puts these declarations on the root element it wraps around each case, so the snippets can
// use the number: and style: prefixes. The parser is namespace-aware and would stop at an
// undeclared prefix. The leading space separates the first attribute from the element name "<s".
constexpr const char* kNamespaces =
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"";

// The styles of `xml` (the children of an office:styles element).
DataStyles Read(const std::string& xml) {
  DataStyles styles;
  const std::string document = std::string("<s") + kNamespaces + ">" + xml + "</s>";
  // A namespace-aware parser reports a name as its namespace URI, the separator, then the local
  // name, so the prefix a snippet uses does not matter. Split has to cut at this same separator.
  XML_Parser parser = XML_ParserCreateNS("UTF-8", xml::kExpatNameSeparator);
  XML_SetUserData(parser, &styles);
  // Expat takes plain C function pointers, so these lambdas capture nothing and reach `styles`
  // through the user data pointer set above.
  XML_SetElementHandler(
      parser,
      [](void* data, const char* name, const char** attributes) {
        static_cast<DataStyles*>(data)->Start(Split(name), attributes);
      },
      [](void* data, const char* name) { static_cast<DataStyles*>(data)->End(Split(name)); });
  // Expat's text is not null-terminated, so the length must go with it. It may also deliver one
  // run of text in several calls, so Text can be called more than once for a single number:text.
  XML_SetCharacterDataHandler(parser, [](void* data, const char* text, int length) {
    static_cast<DataStyles*>(data)->Text(std::string_view(text, static_cast<std::size_t>(length)));
  });
  // The final 1 says that the whole document is in this one call, so an unclosed element fails
  // here too. EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
  // the parser is still freed after a failure.
  EXPECT_EQ(XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1),
            XML_STATUS_OK);
  XML_ParserFree(parser);
  return styles;
}

TEST(DataStyles, BecomeTheExcelCodesTheClassifierReads) {
  using cell_text::NumberFormatKind;
  struct Case {
    // The checks look up the name N1, so each case must define it; a style that N1 applies needs
    // another name, such as N1P0.
    const char* style;  // the data style N1, and perhaps the styles it applies
    const char* code;
    // Looked up through the cell style ce2, not through N1 itself.
    NumberFormatKind kind;
  };
  // Each number:text becomes its own quoted literal, so a "-" followed by the currency symbol
  // gives "-""¤" and not "-¤". A quote inside a text cannot stay within a literal: say "hi" closes
  // the literal after say, writes \" outside it, opens "hi" and ends with another \". The boolean
  // code has sections for positive, negative and zero, so 1 and -1 show TRUE and 0 shows FALSE.
  const Case cases[] = {
      {"<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
       "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\" "
       "number:grouping=\"true\"/></number:number-style>",
       "#,##0.00", NumberFormatKind::kNumber},
      // LibreOffice's "¥"#,##0.00: a number style with a ¥ text.
      {"<number:number-style style:name=\"N1\"><number:text>¥</number:text><number:number "
       "number:decimal-places=\"2\" number:min-decimal-places=\"2\" "
       "number:min-integer-digits=\"1\" "
       "number:grouping=\"true\"/></number:number-style>",
       "\"¥\"#,##0.00", NumberFormatKind::kCurrency},
      {"<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
       "number:min-integer-digits=\"1\"/><number:text> 元</number:text></number:number-style>",
       "0.00\" 元\"", NumberFormatKind::kNumber},
      {"<number:currency-style style:name=\"N1\"><number:currency-symbol number:language=\"zh\" "
       "number:country=\"CN\">￥</number:currency-symbol><number:number "
       "number:decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:currency-style>",
       "\"￥\"0.00", NumberFormatKind::kCurrency},
      // An empty symbol is the locale's currency; the negative section first
      // applies the positive one for value()>=0.
      {"<number:currency-style style:name=\"N1P0\"><number:currency-symbol/><number:number "
       "number:min-integer-digits=\"1\"/></number:currency-style>"
       "<number:currency-style style:name=\"N1\"><number:text>-</number:text>"
       "<number:currency-symbol/><number:number number:min-integer-digits=\"1\"/>"
       "<style:map style:condition=\"value()&gt;=0\" style:apply-style-name=\"N1P0\"/>"
       "</number:currency-style>",
       "[>=0]\"¤\"0;\"-\"\"¤\"0", NumberFormatKind::kCurrency},
      {"<number:percentage-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
       "number:min-integer-digits=\"1\"/><number:text>%</number:text></number:percentage-style>",
       "0.00%", NumberFormatKind::kNumber},
      {"<number:date-style style:name=\"N1\"><number:year number:style=\"long\"/>"
       "<number:text>年</number:text><number:month/><number:text>月</number:text><number:day/>"
       "<number:text>日</number:text></number:date-style>",
       "yyyy\"年\"m\"月\"d\"日\"", NumberFormatKind::kDate},
      {"<number:date-style style:name=\"N1\"><number:day number:style=\"long\"/><number:text>-"
       "</number:text><number:month number:textual=\"true\"/><number:text> </number:text>"
       "<number:hours/><number:text>:</number:text><number:minutes number:style=\"long\"/>"
       "</number:date-style>",
       "dd\"-\"mmm\" \"h\":\"mm", NumberFormatKind::kDate},
      // Times of day and elapsed times are handed over as numbers.
      {"<number:time-style style:name=\"N1\"><number:hours/><number:text>:</number:text>"
       "<number:minutes number:style=\"long\"/><number:text> </number:text><number:am-pm/>"
       "</number:time-style>",
       "h\":\"mm\" \"AM/PM", NumberFormatKind::kNumber},
      {"<number:time-style style:name=\"N1\" number:truncate-on-overflow=\"false\"><number:hours/>"
       "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>",
       "[h]\":\"mm", NumberFormatKind::kNumber},
      {"<number:boolean-style style:name=\"N1\"><number:boolean/></number:boolean-style>",
       "\"TRUE\";\"TRUE\";\"FALSE\"", NumberFormatKind::kNumber},
      {"<number:text-style style:name=\"N1\"><number:text-content/></number:text-style>", "@",
       NumberFormatKind::kNumber},
      {"<number:number-style style:name=\"N1\"><number:scientific-number "
       "number:decimal-places=\"1\" number:min-integer-digits=\"1\" "
       "number:min-exponent-digits=\"2\"/></number:number-style>",
       "0.0E+00", NumberFormatKind::kNumber},
      {"<number:number-style style:name=\"N1\"><number:text>say \"hi\"</number:text>"
       "</number:number-style>",
       "\"say \"\\\"\"hi\"\\\"", NumberFormatKind::kNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Only ce1 names the data style; ce2 has nothing but its parent, so finding N1 from ce2 takes
    // a step up through ce1.
    const DataStyles styles = Read(std::string(c.style) +
                                   "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
                                   "style:data-style-name=\"N1\"/><style:style style:name=\"ce2\" "
                                   "style:family=\"table-cell\" style:parent-style-name=\"ce1\"/>");
    EXPECT_EQ(styles.FormatCode("N1"), c.code);
    // Starts as the opposite of what is expected, so the check below passes only if KindOf sets
    // it.
    bool has_format = false;
    // The cell style's data style, or its parent's.
    EXPECT_EQ(styles.KindOf("ce2", &has_format), c.kind);
    EXPECT_TRUE(has_format);
  }
  // With no styles read, the kind is kNumber, the same as for many real formats above. Only the
  // flag tells the two apart, and it starts true so that KindOf has to clear it.
  bool has_format = true;
  EXPECT_EQ(Read("").KindOf("ce1", &has_format), cell_text::NumberFormatKind::kNumber);
  EXPECT_FALSE(has_format);
}

}  // namespace
}  // namespace tuvo::ods
