// The one expat driver every reader parses through: the events and names it
// hands on, pausing between events, a handler's exception coming out of Run,
// and the one wording of every failure, however the bytes are cut into pieces.
#include "spreadsheet/xml/expat_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "memory_source.h"

namespace tuvo::xml {
namespace {

// Every event as a line; pauses after each element named `pause_after`, and
// raises std::runtime_error at the start of one named `fail_at`.
struct Recorder {
  std::vector<std::string> lines;
  // Set after the driver is built, because the driver's constructor already takes this recorder.
  // It may stay null while `pause_after` is empty: no element has an empty name, so End then never
  // reaches the Pause call.
  ExpatDriver* driver = nullptr;
  std::string pause_after;
  std::string fail_at;

  void Start(const char* name, const char** attributes) {
    // The namespace and the local name arrive joined by a space: "urn:s sheet" is recorded as
    // <[urn:s]sheet>, and a name without a namespace leaves the brackets empty.
    const ExpatName n = SplitExpatName(name);
    // Thrown before the line is added, so the failing element leaves no trace in `lines`.
    if (n.local == fail_at) throw std::runtime_error("the handler gave up");
    std::string line = "<[" + std::string(n.ns) + "]" + std::string(n.local);
    // Names and values alternate up to a null name, hence the step of two. The name is written
    // unsplit, so s:r="1" shows as "urn:s r=1".
    for (const char** a = attributes; *a != nullptr; a += 2) {
      line += " " + std::string(a[0]) + "=" + a[1];
    }
    lines.push_back(line + ">");
  }
  void End(const char* name) {
    lines.push_back("</" + std::string(SplitExpatName(name).local) + ">");
    // The line goes in before the pause, so a count taken when Run returns includes this end tag.
    if (SplitExpatName(name).local == pause_after) driver->Pause();
  }
  void Text(std::string_view text) {
    // One run of text can arrive in several calls, for instance around the reference in a&amp;b.
    // The pieces join while the last line starts with "text "; lines for tags start with "<", so
    // text after a tag opens a new line.
    if (lines.empty() || lines.back().rfind("text ", 0) != 0) lines.emplace_back("text ");
    lines.back() += text;
  }
};

std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

const std::string kWhere = "book.xlsx: part xl/worksheets/sheet1.xml: ";

TEST(ExpatDriver, HandsOnNamesWithTheirNamespaceAndPausesBetweenEvents) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<s:sheet xmlns:s=\"urn:s\" xmlns:x=\"urn:x\">"
      "<s:row s:r=\"1\" x:y=\"2\" plain=\"3\">a&amp;b</s:row><row/></s:sheet>";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, xml.size()}) {
    SCOPED_TRACE(piece);
    MemorySource source(xml, piece);
    Recorder recorder;
    recorder.pause_after = "row";
    ExpatDriver driver(source, kWhere, kLargePartMarkup, recorder);
    recorder.driver = &driver;
    // Run returns true at a pause and false at the end. The first pause follows the lines for
    // sheet, row, text and /row, which makes 4; the empty <row/> adds a start and an end, which
    // makes 6.
    std::vector<std::size_t> lines_at_pause;
    while (driver.Run()) lines_at_pause.push_back(recorder.lines.size());
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                  "<[urn:s]sheet>",
                                  "<[urn:s]row urn:s r=1 urn:x y=2 plain=3>",
                                  "text a&b",
                                  "</row>",
                                  "<[]row>",
                                  "</row>",
                                  "</sheet>",
                              }));
    // Run returned after each </row>, with nothing parsed past it.
    EXPECT_EQ(lines_at_pause, (std::vector<std::size_t>{4, 6}));
    EXPECT_FALSE(driver.Run());
  }
  const char* attributes[] = {"urn:s r", "1", "urn:x r", "2", "r", "3", nullptr};
  EXPECT_STREQ(FindExpatAttribute(attributes, "urn:x", "r"), "2");
  // An empty namespace matches whatever namespace the attribute has, so the first "r" in order
  // wins: "1", not the "3" of the attribute that has no namespace.
  EXPECT_STREQ(FindExpatAttribute(attributes, {}, "r"), "1");
  EXPECT_EQ(FindExpatAttribute(attributes, "urn:y", "r"), nullptr);
}

TEST(ExpatDriver, AHandlersExceptionEndsTheParseAndComesOut) {
  const std::string xml = "<a><b/><c/><b/></a>";
  MemorySource source(xml, xml.size());
  Recorder recorder;
  recorder.fail_at = "c";
  ExpatDriver driver(source, kWhere, kLargePartMarkup, recorder);
  EXPECT_THROW(driver.ParseAll(), std::runtime_error);
  // Nothing after the failing event reached the handler.
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"<[]a>", "<[]b>", "</b>"}));
  // After the exception the parse is over: a further Run does not resume at <c/>.
  EXPECT_FALSE(driver.Run());
}

// Every reader's failures read the same: the reader's `where`, then the
// cause, with the line and column for XML that is not well formed.
TEST(ExpatDriver, EveryFailureIsWordedOnce) {
  struct Case {
    const char* what;
    std::string xml;
    SpreadsheetFailure code;
    std::string description;
  };
  // Lines and columns count from 1. In the second line of the first case, two spaces and <b> fill
  // columns 1 to 5 and "</" columns 6 and 7, so column 8 is the name in the wrong end tag. The ten
  // bytes of "<a><b>text" put the end of input at column 11. A namespace with a space is refused
  // because a space already separates namespace from name.
  const Case cases[] = {
      {"a mismatched end tag", "<a>\n  <b></a>", SpreadsheetFailure::kCorrupt,
       kWhere + "not well-formed XML at line 2, column 8: mismatched tag"},
      {"cut short inside an element", "<a><b>text", SpreadsheetFailure::kCorrupt,
       kWhere + "not well-formed XML at line 1, column 11: the XML ends before its elements are "
                "closed"},
      {"empty", "", SpreadsheetFailure::kCorrupt,
       kWhere + "the XML is empty or ends before its first element"},
      {"only a declaration", "<?xml version=\"1.0\"?>\n", SpreadsheetFailure::kCorrupt,
       kWhere + "the XML is empty or ends before its first element"},
      {"a document type declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"eeee\">]><a>&e;</a>",
       SpreadsheetFailure::kCorrupt,
       kWhere + "the XML contains a document type declaration (<!DOCTYPE ...>), which workbooks "
                "never hold; it is refused"},
      {"nested past the markup limits", Repeated("<a>", 300), SpreadsheetFailure::kTooLarge,
       kWhere + "elements nested more than 256 deep, the limit for this part"},
      {"a namespace URI with a space", "<a xmlns=\"urn:a b\"/>", SpreadsheetFailure::kCorrupt,
       kWhere + "not well-formed XML at line 1, column 1: syntax error"},
  };
  for (const Case& c : cases) {
    // One byte at a time cuts every token; 64 KiB is longer than any case here, so nothing is cut.
    // Both must give the same words and the same position.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{64} << 10}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      MemorySource source(c.xml, piece);
      Recorder recorder;
      ExpatDriver driver(source, kWhere, kLargePartMarkup, recorder);
      try {
        driver.ParseAll();
        ADD_FAILURE() << "read";
      } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(std::string(e.what()), c.description);
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::xml
