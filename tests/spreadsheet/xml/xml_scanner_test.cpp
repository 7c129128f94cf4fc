// The reader's own XML scanner against expat: on every construct a part may
// hold, the scanner either hands over exactly expat's events, or gives up
// (and the reader then takes expat's result). It gives up on every input
// that is not well-formed.
#include "spreadsheet/xml/xml_scanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "memory_source.h"
#include "spreadsheet/xml/xml_stream.h"
#include "spreadsheet/zip/byte_source.h"
#include "spreadsheet/zip/fast_path_failure.h"

namespace tuvo::xml {
namespace {

// Every event as a line; consecutive text joined into one.
class Recorder : public XmlHandler {
 public:
  // The namespace is written as its enum number. Both parsers report through this same handler
  // interface, so equal lines mean equal namespaces, names, attribute order and values.
  void StartElement(Ns ns, std::string_view local, const XmlAttributes& attributes) override {
    std::string line = "<" + std::to_string(static_cast<int>(ns)) + ":" + std::string(local);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      // The brackets around the value make leading and trailing white space visible when a
      // comparison fails.
      line += " " + std::to_string(static_cast<int>(attributes[i].ns)) + ":" +
              std::string(attributes[i].local) + "=[" + attributes[i].value + "]";
    }
    lines.push_back(line + ">");
    in_text_ = false;
  }
  void EndElement(Ns ns, std::string_view local) override {
    lines.push_back("</" + std::to_string(static_cast<int>(ns)) + ":" + std::string(local) + ">");
    in_text_ = false;
  }
  void Text(std::string_view text) override {
    // A call with empty text leaves a mark of its own, so a parser that makes such a call cannot
    // pass as equal to one that does not, as might happen at an empty CDATA section.
    if (text.empty()) lines.emplace_back("(empty text)");
    if (!in_text_) lines.emplace_back("text ");
    lines.back() += text;
    in_text_ = true;
  }
  std::vector<std::string> lines;

 private:
  // True from a piece of text until the next tag. Where the pieces are cut is therefore not
  // compared, and since comments and instructions are not events, "a<!-- x -> -->b" is recorded as
  // the single line "text ab".
  bool in_text_ = false;
};

// Giving up means a FastPathFailure from the scanner and a SpreadsheetError from the expat side.
enum class Outcome { kReads, kGivesUp };

struct Scan {
  Outcome outcome;
  std::vector<std::string> lines;
};

// Runs the scanner to its end or to the point where it gives up. `window` is the size given to the
// scanner, `piece` the most bytes the source hands over in one read. An exception other than
// FastPathFailure is not caught and fails the test.
Scan ScanWith(std::string_view xml, std::size_t window, std::size_t piece) {
  Recorder recorder;
  MemorySource source(xml, piece);
  try {
    XmlScanner scanner(source, recorder, window);
    while (scanner.Run()) {
    }
  } catch (const zip::FastPathFailure&) {
    // The lines recorded before giving up are returned too, but they may stop anywhere and are not
    // compared.
    return {Outcome::kGivesUp, recorder.lines};
  }
  return {Outcome::kReads, recorder.lines};
}

Scan ExpatScan(std::string_view xml, std::size_t piece = 0) {
  Recorder recorder;
  // Zero stands for the whole document. One byte more than its size keeps the piece above zero
  // even for the empty document.
  MemorySource source(xml, piece != 0 ? piece : xml.size() + 1);
  const std::string where = "test.xml: ";
  try {
    // The large parts' limits are used here, so a document can be well-formed and still end as
    // kGivesUp, as the cases just past a limit do.
    XmlStream stream(source, where, recorder, kLargePartMarkup);
    while (stream.Run()) {
    }
  } catch (const SpreadsheetError&) {
    return {Outcome::kGivesUp, recorder.lines};
  }
  return {Outcome::kReads, recorder.lines};
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string Sheet(std::string_view content) {
  return std::string("<worksheet xmlns=\"") + kMain + "\">" + std::string(content) + "</worksheet>";
}

// A sheet whose root holds `depth` nested elements (the root itself aside).
std::string Nested(std::size_t depth) {
  std::string inside;
  for (std::size_t i = 0; i < depth; ++i) inside += "<n>";
  for (std::size_t i = 0; i < depth; ++i) inside += "</n>";
  // The root adds one level: Nested(255) is 256 deep, exactly the limit, and Nested(256) is 257
  // deep.
  return Sheet(inside);
}

// An element with `count` attributes.
std::string Attributes(std::size_t count) {
  // The names are numbered, as in <c a0="0" a1="1"/>, so that a large count meets the attribute
  // limit and not the rule against duplicate attributes.
  std::string c = "<c";
  for (std::size_t i = 0; i < count; ++i)
    c += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return c + "/>";
}

// Two outcomes, because they may differ in one direction: the scanner may give up on what expat
// reads. A case where the scanner reads and expat refuses would break the reader, which takes the
// scanner's result without asking expat.
struct Case {
  // Also the name of the generated test, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string xml;
  Outcome scanner;
  Outcome expat;
};

// The one table behind both tests below, so a case added here is checked for the scanner against
// expat and, up to 4096 bytes, for expat against itself in single bytes. Each row gives the
// scanner's outcome first, then expat's.
std::vector<Case> Cases() {
  using enum Outcome;
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  return {
      // What writers put in worksheets and shared strings.
      {"Declaration", decl + Sheet("<sheetData/>"), kReads, kReads},
      {"ByteOrderMark", "\xEF\xBB\xBF" + decl + Sheet(""), kReads, kReads},
      {"LowerCaseEncodingSingleQuotes", "<?xml version='1.0' encoding='utf-8' ?>" + Sheet(""),
       kReads, kReads},
      {"NoDeclaration", Sheet("<sheetData><row r=\"1\"/></sheetData>"), kReads, kReads},
      {"Cells",
       Sheet("<sheetData><row r=\"5\" spans=\"1:16\"><c r=\"A5\" s=\"1\" t=\"s\"><v>12</v></c>"
             "<c r=\"B5\"><v>-1.5E-3</v></c></row></sheetData>"),
       kReads, kReads},
      // Cells holding only a value, read whole, and shapes that just miss that form.
      {"ValueCells",
       Sheet("<row><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"2\" t=\"s\"><v></v></c>"
             "<c r=\"C1\"><v> 1\n2\t</v></c><c r=\"D1\"><v>a&amp;b</v></c>"
             "<c r=\"E1\"><v>\xE5\xA2\x9E</v></c><c r=\"F1\"><v>1</v> </c>"
             "<c r=\"G1\"><v>1</v></c ><c  r=\"H1\"><v>1</v></c><c r='I1'><v>1</v></c>"
             "<c r=\"J1\" xmlns=\"urn:x\"><v>1</v></c><c r=\"K1\"><v>a]b</v></c>"
             "<c r=\"L1\"/><c r=\"M1\"><f>1</f><v>1</v></c><c r=\"N1\"><v>1\r\n</v></c>"
             "</row><x xmlns=\"urn:y\"><c r=\"A1\"><v>2</v></c></x>"
             "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/"
             "markup-compatibility/2006\"><mc:Choice Requires=\"x\"><c r=\"A2\"><v>3</v></c>"
             "</mc:Choice><mc:Fallback><c r=\"A2\"><v>4</v></c></mc:Fallback>"
             "</mc:AlternateContent>"),
       kReads, kReads},
      {"Prefixes",
       "<x:worksheet xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\" "
       "xmlns:r=\"urn:r\"><x:c r:id=\"1\" r=\"A1\"><x:v>1</x:v></x:c></x:worksheet>",
       kReads, kReads},
      {"PrefixRedeclaredInside",
       "<a:r xmlns:a=\"urn:1\"><a:b xmlns:a=\"urn:2\" a:k=\"v\"/><a:b/></a:r>", kReads, kReads},
      {"DefaultNamespaceUndeclared", Sheet("<c xmlns=\"\"><v/></c><c xmlns=\"urn:x\"/><c/>"),
       kReads, kReads},
      {"QuotesSpacesAndLineEnds", Sheet("<c\r\n r = 'A1'\tt=\"s\" s='\"1\"' k=\"'\"\n/>"), kReads,
       kReads},
      {"AttributeNormalisation", Sheet("<c a=\"x\ty\nz\r\nw\rv\" b=\"&#9;&#10;&#13;&lt;&amp;\"/>"),
       kReads, kReads},
      {"References", Sheet("<t>&lt;&gt;&amp;&quot;&apos;&#65;&#x4e2D;&#x1F600;&#00065;</t>"),
       kReads, kReads},
      {"LineEnds", Sheet("<t>a\r\nb\rc\nd\r</t>\r"), kReads, kReads},
      {"Utf8", Sheet("<t>增值税 \xC2\x85 \xEF\xBB\xBF \xF0\x9F\x98\x80 \xEF\xBF\xBD \x7F</t>"),
       kReads, kReads},
      {"CData", Sheet("<t><![CDATA[<b> & ]] ]>\r\nx]]><![CDATA[]]>y</t>"), kReads, kReads},
      {"CommentsAndInstructions",
       "<!-- a - b -->\n<?app data?>" + Sheet("<!----><?pi?><t>a<!-- x -> -->b</t>") +
           "\n<!-- end --><?end?>\n",
       kReads, kReads},
      {"XmlSpaceAndMarkupCompatibility",
       Sheet("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/"
             "markup-compatibility/2006\"><mc:Choice Requires=\"x\"><c r=\"A1\"/></mc:Choice>"
             "<mc:Fallback><t xml:space=\"preserve\"> a </t></mc:Fallback></mc:AlternateContent>"),
       kReads, kReads},
      {"SquareBracketsInText", Sheet("<t>a]b]]c] ]>d</t>"), kReads, kReads},

      // Not well-formed: both refuse.
      {"DocumentTypeDeclaration", "<!DOCTYPE worksheet>" + Sheet(""), kGivesUp, kGivesUp},
      {"UndefinedEntity", Sheet("<t>&nbsp;</t>"), kGivesUp, kGivesUp},
      {"UnboundPrefix", Sheet("<x:c/>"), kGivesUp, kGivesUp},
      {"UnboundAttributePrefix", Sheet("<c x:r=\"1\"/>"), kGivesUp, kGivesUp},
      {"MismatchedEndTag", Sheet("<c></d>"), kGivesUp, kGivesUp},
      {"ValueCellMismatchedEnd", Sheet("<c r=\"A1\"><v>1</v></cc>"), kGivesUp, kGivesUp},
      {"ValueCellUnclosed", Sheet("<c r=\"A1\"><v>1</v>"), kGivesUp, kGivesUp},
      {"EndTagOfAnotherPrefix", "<a:r xmlns:a=\"urn:1\" xmlns:b=\"urn:1\"></b:r>", kGivesUp,
       kGivesUp},
      {"DuplicateAttribute", Sheet("<c r=\"1\" r=\"2\"/>"), kGivesUp, kGivesUp},
      {"DuplicateExpandedAttribute",
       Sheet("<c xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:r=\"1\" b:r=\"2\"/>"), kGivesUp, kGivesUp},
      {"CDataEndInText", Sheet("<t>a]]>b</t>"), kGivesUp, kGivesUp},
      {"DoubleHyphenInComment", Sheet("<!-- a -- b -->"), kGivesUp, kGivesUp},
      {"InvalidUtf8", Sheet("<t>\xC3\x28</t>"), kGivesUp, kGivesUp},
      {"OverlongUtf8", Sheet("<t>\xC0\xBC</t>"), kGivesUp, kGivesUp},
      {"EncodedSurrogate", Sheet("<t>\xED\xA0\x80</t>"), kGivesUp, kGivesUp},
      {"NotACharacterFFFF", Sheet("<t>\xEF\xBF\xBF</t>"), kGivesUp, kGivesUp},
      {"ControlCharacter", Sheet("<t>a\x01</t>"), kGivesUp, kGivesUp},
      {"ReferenceToControlCharacter", Sheet("<t>&#1;</t>"), kGivesUp, kGivesUp},
      {"ReferenceToNul", Sheet("<t>&#x0;</t>"), kGivesUp, kGivesUp},
      {"ReferencePastUnicode", Sheet("<t>&#x110000;</t>"), kGivesUp, kGivesUp},
      {"LessThanInAttribute", Sheet("<c r=\"<\"/>"), kGivesUp, kGivesUp},
      {"AttributesRunTogether", Sheet("<c a=\"1\"b=\"2\"/>"), kGivesUp, kGivesUp},
      {"UndeclaredPrefix", Sheet("<c xmlns:p=\"\"/>"), kGivesUp, kGivesUp},
      {"NamespaceWithASpace", "<a xmlns=\"urn:a\r\nb\"/>", kGivesUp, kGivesUp},
      {"MisplacedDeclaration", " " + decl + Sheet(""), kGivesUp, kGivesUp},
      {"TextAfterRoot", Sheet("") + "x", kGivesUp, kGivesUp},
      {"InstructionTargetRunOn", "<?xm?\?>" + Sheet(""), kGivesUp, kGivesUp},
      {"SecondRoot", Sheet("") + Sheet(""), kGivesUp, kGivesUp},
      {"UnclosedRoot", "<worksheet><c/>", kGivesUp, kGivesUp},
      {"Empty", "", kGivesUp, kGivesUp},

      // Prefixes in scope: an inner declaration hides an outer one until its
      // element closes.
      {"PrefixShadowedThenRestored",
       std::string("<a:r xmlns:a=\"urn:1\" xmlns:x=\"") + kMain +
           "\"><x:b xmlns:x=\"urn:2\"><x:c x:k=\"1\"/><a:c xmlns:a=\"urn:3\"/></x:b><x:c/>"
           "<a:c/></a:r>",
       kReads, kReads},

      // The large parts' markup limits: up to them both read; past them the
      // scanner gives up and expat's guard refuses the part.
      {"NestedToTheLimit", Nested(255), kReads, kReads},
      {"NestedPastTheLimit", Nested(256), kGivesUp, kGivesUp},
      {"AttributesToTheLimit", Sheet(Attributes(256)), kGivesUp, kReads},
      {"AttributesPastTheLimit", Sheet(Attributes(257)), kGivesUp, kGivesUp},
      {"CommentToTheLimit", Sheet("<!--" + std::string((1u << 20) - 7, 'a') + "-->"), kGivesUp,
       kReads},
      {"CommentPastTheLimit", Sheet("<!--" + std::string((1u << 20) - 6, 'a') + "-->"), kGivesUp,
       kGivesUp},

      // Well-formed, but more than the scanner knows: it leaves them to expat.
      {"OtherEncoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Sheet("<t>\xE9</t>"),
       kGivesUp, kReads},
      {"NameOutsideAscii", Sheet("<c\xC3\xA9/>"), kGivesUp, kReads},
  };
}

// Adds nothing to the base class; it ties the table's Case to the parameterised test and its
// instantiation.
class XmlScannerAgainstExpat : public ::testing::TestWithParam<Case> {};

TEST_P(XmlScannerAgainstExpat, ReadsAsExpatDoesOrGivesUp) {
  const Case& c = GetParam();
  // Expat reads the document once, uncut, and serves as the reference for all three scans.
  const Scan expat = ExpatScan(c.xml);
  // The reference is checked against the table as well, so a change in what expat accepts shows up
  // here and not only as a difference between the two parsers.
  EXPECT_EQ(expat.outcome, c.expat);
  // A large window read whole, and small windows filled 1 or 3 bytes at a
  // time, so that every token is also read across a refill.
  for (const auto& [window, piece] :
       {std::pair<std::size_t, std::size_t>{1 << 16, 1 << 16},
        std::pair<std::size_t, std::size_t>{128, 1}, std::pair<std::size_t, std::size_t>{150, 3}}) {
    SCOPED_TRACE("window " + std::to_string(window) + ", pieces of " + std::to_string(piece));
    const Scan scanned = ScanWith(c.xml, window, piece);
    EXPECT_EQ(scanned.outcome, c.scanner);
    // Events count only when the scanner reads to the end. Once it gives up, the reader takes
    // expat's result, so whatever the scanner had handed over by then does not matter.
    if (scanned.outcome == Outcome::kReads) {
      EXPECT_EQ(scanned.lines, expat.lines);
    }
  }
}

// The guard in front of expat follows tokens across pieces: fed a byte at a
// time, expat decides every case as it does fed all at once (where it stops
// a part depends on how far ahead the guard has read).
TEST(MarkupGuard, DecidesAlikeWhateverThePieces) {
  for (const Case& c : Cases()) {
    // Leaves out just the two cases with a comment of about 1 MiB. The attribute and nesting
    // limits stay below 4096 bytes (256 attributes come to about 2,700), so they are still tried
    // one byte at a time.
    if (c.xml.size() > 4096) continue;
    SCOPED_TRACE(c.name);
    const Scan whole = ExpatScan(c.xml);
    const Scan bytes = ExpatScan(c.xml, 1);
    EXPECT_EQ(bytes.outcome, whole.outcome);
    // Where both refuse a document only the outcome has to agree; the events before the refusal
    // may differ in number.
    if (whole.outcome == Outcome::kReads) {
      EXPECT_EQ(bytes.lines, whole.lines);
    }
  }
}

// GoogleTest runs a TEST_P only for the values instantiated here, one test for each case, so a
// failure names its construct and a single one can be run by filter.
INSTANTIATE_TEST_SUITE_P(Cases, XmlScannerAgainstExpat, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // Replaces the default numbering, so a test ends in /ByteOrderMark
                           // instead of /1 and keeps its name when cases are inserted before it.
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tuvo::xml
