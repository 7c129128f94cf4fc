/*
 * Scans UTF-8 XML in a sliding window and hands elements and text to the handler through the
 * markup compatibility filter, raising FastPathFailure at anything outside the subset it reads.
 * Run picks a step by where_ (start, prolog, content, epilog, end). A step either finishes and
 * moves pos_ past what it read, or returns kMore, upon which Fill brings more bytes and the step
 * starts again at pos_. The byte after the window is always a NUL, which belongs to no byte class
 * and so stops the inner loops. Open elements, their names and the namespace bindings are stacks
 * that CloseElement unwinds together.
 */
#include "spreadsheet/xml/xml_scanner.h"

#include <array>
#include <cstring>

#include "spreadsheet/zip/fast_path_failure.h"

namespace tuvo::xml {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

[[noreturn]] void GiveUp(const char* reason) { throw zip::FastPathFailure(reason); }

// Byte classes, for ASCII; every byte from 0x80 up starts or continues a
// UTF-8 sequence and is checked as such.
enum : std::uint8_t {
  kTextByte = 1,   // stands for itself in character data
  kValueByte = 2,  // stands for itself in an attribute value (quotes aside)
  kNameStart = 4,  // may start a name (ASCII letters and '_')
  kNameByte = 8,   // may continue a name (also digits, '.', '-')
  kSpace = 16,     // XML whitespace
  kChar = 32,      // a character of XML (tab, LF, CR, and 0x20 to 0x7F)
};

// What is left out of a class matters as much as what is in it. ']' is no text byte because it may
// begin "]]>", and CR is none because line ends are rewritten. Tab and LF are no value bytes
// because an attribute turns them into spaces. NUL and the bytes from 0x80 up have no class at
// all, so each loop over a class stops there.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) {
    t[c] |= kChar;
    if (c != '<' && c != '&' && c != ']') t[c] |= kTextByte;
    if (c != '<' && c != '&' && c != '"' && c != '\'') t[c] |= kValueByte;
  }
  t['\t'] |= kTextByte | kChar | kSpace;
  t['\n'] |= kTextByte | kChar | kSpace;
  t['\r'] |= kChar | kSpace;
  t[' '] |= kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kNameStart | kNameByte;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kNameStart | kNameByte;
  t['_'] |= kNameStart | kNameByte;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kNameByte;
  t['.'] |= kNameByte;
  t['-'] |= kNameByte;
  return t;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The cast matters where char is signed: a byte from 0x80 up would otherwise index before the
// table.
inline bool Is(char c, std::uint8_t cls) {
  return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// The length of the UTF-8 sequence at `p` (a byte from 0x80 up) when it
// encodes a character of XML 1.0; 0 when it does not; -1 when it runs past
// `end`.
int Utf8Sequence(const char* p, const char* end) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const unsigned lead = s[0];
  int length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // The length is tested before any following byte is read. A sequence cut by the window's end is
  // thus reported as unfinished even if its second byte is already wrong; the refill decides.
  if (end - p < length) return -1;
  if (s[1] < low || s[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
  }
  if (lead == 0xEF && s[1] == 0xBF && s[2] >= 0xBE) return 0;  // U+FFFE and U+FFFF
  return length;
}

bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Needs room for 4 bytes in `out` and a character IsXmlChar accepts, since nothing is checked
// here. U+20AC, for instance, takes the third branch: 0xE0|0x2, 0x80|0x02, 0x80|0x2C, which is E2
// 82 AC.
std::size_t EncodeUtf8(std::uint32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Only A to Z are folded; other bytes must match exactly. That is enough for the encoding name and
// the "xml" target it is used on.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Reads a name at `p`: an ASCII NCName, or two joined by one ':'. Returns
// its end, or nullptr when it runs to `end`; `colon` is the offset of the
// ':' (0 when none). Gives up on anything else.
inline const char* ReadName(const char* p, const char* end, std::size_t& colon) {
  const char* start = p;
  colon = 0;
  // The caller must have checked that `p` is before `end`: the NUL at `end` would be taken for a
  // bad first character instead of a need for more bytes.
  if (!Is(*p, kNameStart)) GiveUp("a name that does not start with an ASCII letter or '_'");
  ++p;
  for (;;) {
    // A name that touches the end of the window may go on in the next bytes, so it is not accepted
    // yet.
    if (p == end) return nullptr;
    if (Is(*p, kNameByte)) {
      ++p;
      continue;
    }
    if (*p != ':') break;
    if (colon != 0) GiveUp("a name with two colons");
    // For "x:c" this is 1. Since a name cannot start with ':', 0 is free to mean that there is no
    // prefix.
    colon = static_cast<std::size_t>(p - start);
    ++p;
    if (p == end) return nullptr;
    if (!Is(*p, kNameStart)) GiveUp("a local name that does not start with an ASCII letter or '_'");
    ++p;
  }
  if (static_cast<unsigned char>(*p) >= 0x80) GiveUp("a name outside ASCII");
  return p;
}

inline bool SameBytes(const char* a, const char* b, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Skips whitespace; stops at `end` by the NUL kept there.
inline const char* SkipSpaces(const char* p) {
  while (Is(*p, kSpace)) ++p;
  return p;
}

// Passes the characters of XML from `p` to the first `terminator` ("--",
// "?>", "]]>") and returns where it starts; nullptr when the window ends
// before it is whole, for more bytes. Gives up with `not_a_character` on a
// byte that is not a character of XML.
inline const char* ScanToTerminator(const char* p, const char* end, std::string_view terminator,
                                    const char* not_a_character) {
  const char lead = terminator[0];
  const auto length = static_cast<std::ptrdiff_t>(terminator.size());
  for (;;) {
    if (p == end) return nullptr;
    const char c = *p;
    if (c == lead) {
      // Too few bytes are left to tell the terminator from a lone lead character, so more are
      // asked for before deciding. Further in, a lead character that starts no terminator is
      // passed over as ordinary content.
      if (end - p < length) return nullptr;
      if (std::memcmp(p, terminator.data(), terminator.size()) == 0) return p;
      ++p;
      continue;
    }
    if (Is(c, kChar)) {
      ++p;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      const int n = Utf8Sequence(p, end);
      if (n > 0) {
        p += n;
        continue;
      }
      if (n < 0) return nullptr;
    }
    GiveUp(not_a_character);
  }
}

}  // namespace

// The buffer has one byte more than the window for the closing NUL. pos_ and end_ start equal, so
// the first step finds nothing and makes Run fill the window. open_ must not start empty, as it
// grows by doubling its size.
XmlScanner::XmlScanner(zip::ByteSource& source, XmlHandler& handler, std::size_t window,
                       std::size_t max_depth)
    : source_(source),
      filter_(handler),
      window_(window),
      max_depth_(max_depth),
      buffer_(new char[window + 1]),
      values_(new char[256]),
      values_capacity_(256),
      open_(16),
      names_(256) {
  pos_ = buffer_.get();
  end_ = pos_;
  *end_ = '\0';
}

XmlScanner::~XmlScanner() = default;

// Moves the unread bytes to the front of the buffer and reads behind them; with a window of 1000
// and 300 bytes kept, up to 700 are read. Pointers into the window do not survive this, which is
// why an unfinished step returns kMore and later starts over from pos_. Returns false once the
// source has no more.
bool XmlScanner::Fill() {
  if (eof_) return false;
  char* base = buffer_.get();
  const auto kept = static_cast<std::size_t>(end_ - pos_);
  // With the window full of one unfinished token there is no room to read, and a read of 0 bytes
  // would look like the end of the part.
  if (kept == window_) GiveUp("a tag, comment or CDATA section longer than the window");
  if (pos_ != base) {
    std::memmove(base, pos_, kept);
    pos_ = base;
    end_ = base + kept;
  }
  const std::size_t n = source_.Read(end_, window_ - kept);
  end_ += n;
  *end_ = '\0';  // stops every byte loop at the end of the window
  if (n == 0) {
    eof_ = true;
    return false;
  }
  return true;
}

// Drives one step at a time. The end of the part is accepted only in the epilog with all bytes
// consumed. Once where_ is kEnd, further calls keep returning false.
bool XmlScanner::Run() {
  for (;;) {
    if (where_ == Where::kEnd) return false;
    const Step step = where_ == Where::kContent ? StepContent() : StepProlog();
    if (step == Step::kMore) {
      if (Fill()) continue;
      // The end of the part.
      if (where_ == Where::kStart) continue;  // it decides with what there is
      if (where_ == Where::kEpilog && pos_ == end_) {
        where_ = Where::kEnd;
        return false;
      }
      GiveUp("the part ends inside a token or before its root element closes");
    }
    // The flag is looked at after a finished step, not inside it, so an empty element still hands
    // on both its start and its end. It is cleared here so that the next Run goes on.
    if (pause_) {
      pause_ = false;
      return true;
    }
  }
}

XmlScanner::Step XmlScanner::StepProlog() {
  if (where_ == Where::kStart) return XmlDeclaration();
  const char* p = SkipSpaces(pos_);
  // Whitespace here is consumed for good, even when more bytes are needed. Run relies on it: in
  // the epilog, pos_ == end_ then means that nothing but whitespace was left.
  pos_ = const_cast<char*>(p);
  if (p == end_) return Step::kMore;
  if (*p != '<') GiveUp("text outside the root element");
  // Four bytes are needed to recognise "<!--". Waiting for them loses no valid document, as the
  // shortest root element, <a/>, has four as well.
  if (end_ - p < 4) return Step::kMore;
  if (p[1] == '?') return ProcessingInstruction();
  if (p[1] == '!') {
    if (p[2] == '-' && p[3] == '-') return Comment();
    GiveUp("a document type declaration or other markup outside the root element");
  }
  if (where_ == Where::kEpilog) GiveUp("a second root element");
  return StartTag();
}

XmlScanner::Step XmlScanner::XmlDeclaration() {
  // A byte-order mark, then perhaps the declaration.
  if (end_ - pos_ < 9 && !eof_) return Step::kMore;
  const char* p = pos_;
  const char* end = end_;
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  // The whitespace test sorts out targets that merely begin with xml: "<?xml-stylesheet" has '-'
  // at p[5], so it is left for ProcessingInstruction.
  if (end - p < 6 || std::memcmp(p, "<?xml", 5) != 0 || !Is(p[5], kSpace)) {
    pos_ = const_cast<char*>(p);
    where_ = Where::kProlog;
    return Step::kDone;
  }
  const char* close = p + 6;
  while (close + 1 < end && !(close[0] == '?' && close[1] == '>')) ++close;
  if (close + 1 >= end) {
    if (eof_) GiveUp("an unfinished XML declaration");
    return Step::kMore;
  }
  // version, then optionally encoding and standalone, as XML 1.0 orders them.
  const char* q = p + 5;
  // Tells whether it passed any whitespace, since a pseudo-attribute must be set apart from the
  // one before it.
  auto skip = [&]() {
    const char* start = q;
    while (q < close && Is(*q, kSpace)) ++q;
    return q != start;
  };
  // Returns false without moving `q` when another name stands there, so an optional part can be
  // tried and left out. Once the name matches, anything malformed after it gives up. `value` is a
  // view into the window.
  auto pseudo_attribute = [&](std::string_view name, std::string_view& value) {
    if (static_cast<std::size_t>(close - q) < name.size() ||
        std::memcmp(q, name.data(), name.size()) != 0) {
      return false;
    }
    q += name.size();
    skip();
    if (q == close || *q != '=') GiveUp("a malformed XML declaration");
    ++q;
    skip();
    if (q == close || (*q != '"' && *q != '\'')) GiveUp("a malformed XML declaration");
    const char quote = *q++;
    const char* begin = q;
    while (q < close && *q != quote) ++q;
    if (q == close) GiveUp("a malformed XML declaration");
    value = std::string_view(begin, static_cast<std::size_t>(q - begin));
    ++q;
    return true;
  };
  std::string_view value;
  skip();
  if (!pseudo_attribute("version", value) || value != "1.0")
    GiveUp("an XML version other than 1.0");
  bool spaced = skip();
  if (spaced && pseudo_attribute("encoding", value)) {
    if (!EqualsIgnoringAsciiCase(value, "UTF-8")) GiveUp("an encoding other than UTF-8");
    spaced = skip();
  }
  if (spaced && pseudo_attribute("standalone", value)) {
    if (value != "yes" && value != "no") GiveUp("a malformed XML declaration");
    skip();
  }
  // Whatever the ordered attempts above did not take ends here: with standalone before encoding,
  // `q` stops at "encoding" and the declaration is refused.
  if (q != close) GiveUp("a malformed XML declaration");
  // pos_ moves only now, past the "?>", so each earlier kMore reads the declaration again from the
  // byte-order mark.
  pos_ = const_cast<char*>(close + 2);
  where_ = Where::kProlog;
  return Step::kDone;
}

XmlScanner::Step XmlScanner::StepContent() {
  if (pos_ == end_) return Step::kMore;
  if (*pos_ != '<') return Text();
  if (end_ - pos_ < 2) return Step::kMore;
  switch (pos_[1]) {
    case '/':
      return EndTag();
    case '?':
      return ProcessingInstruction();
    case '!':
      // Nine bytes are the length of "<![CDATA[". The shortest comment, <!---->, has only 7, but
      // the root's end tag must still follow it, with at least 4 more, so the wait cannot hold up
      // a complete document.
      if (end_ - pos_ < 9) return Step::kMore;
      if (pos_[2] == '-' && pos_[3] == '-') return Comment();
      if (std::memcmp(pos_ + 2, "[CDATA[", 7) == 0) return CData();
      GiveUp("a declaration inside the root element");
    default:
      // pos_[2] is at most the NUL after the window. ValueCell returning false leaves pos_ in
      // place, so StartTag sees the same tag from its '<'.
      if (pos_[1] == 'c' && pos_[2] == ' ' && ValueCell()) return Step::kDone;
      return StartTag();
  }
}

// Drops empty runs, because handlers are promised text that is never empty.
void XmlScanner::Emit(const char* begin, const char* end) {
  if (end > begin) filter_.Text(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

// Hands the text on in pieces. `run` marks the start of plain bytes not yet handed on; at each
// byte needing care the run goes out first. pos_ is moved up to what was handed on before any
// kMore, so a refill repeats no text.
XmlScanner::Step XmlScanner::Text() {
  const char* p = pos_;
  const char* const end = end_;
  const char* run = p;
  while (p < end) {
    while (Is(*p, kTextByte)) ++p;  // the NUL after the window stops it
    // Tells the NUL after the window from a NUL in the document, which falls through to the
    // control character failure below.
    if (p == end) break;
    const char c = *p;
    if (c == '<') break;
    if (static_cast<unsigned char>(c) >= 0x80) {
      const int n = Utf8Sequence(p, end);
      if (n > 0) {
        p += n;
        continue;
      }
      if (n < 0 && !eof_) {
        Emit(run, p);
        pos_ = const_cast<char*>(p);
        return Step::kMore;
      }
      GiveUp("a byte that is not part of a character in UTF-8");
    }
    if (c == ']') {
      // Two more bytes are needed to rule out "]]>". If the window ends in "a]", the "a" goes out
      // and the "]" is kept for the next round. At the end of the part, it is plain text.
      if (end - p < 3 && !eof_) {
        Emit(run, p);
        pos_ = const_cast<char*>(p);
        return Step::kMore;
      }
      if (end - p >= 3 && p[1] == ']' && p[2] == '>') GiveUp("]]> in character data");
      ++p;
      continue;
    }
    if (c == '\r') {
      Emit(run, p);
      // A CR at the window's end may be the first half of a CR LF pair; deciding now could give
      // two line ends for one.
      if (p + 1 == end && !eof_) {
        pos_ = const_cast<char*>(p);
        return Step::kMore;
      }
      // Both CR LF and a lone CR come out as a single LF: "a\r\nb" is handed on as "a", "\n" and
      // "b".
      p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
      pos_ = const_cast<char*>(p);
      filter_.Text("\n");
      run = p;
      continue;
    }
    if (c == '&') {
      Emit(run, p);
      pos_ = const_cast<char*>(p);
      char decoded[4];
      std::size_t length = 0;
      const std::size_t used = Reference(p, end, decoded, length);
      if (used == 0) {
        if (eof_) GiveUp("an unfinished reference");
        return Step::kMore;
      }
      p += used;
      pos_ = const_cast<char*>(p);
      // The decoded character goes straight to the handler and is not scanned again, so &lt;
      // cannot open a tag.
      filter_.Text(std::string_view(decoded, length));
      run = p;
      continue;
    }
    GiveUp("a control character");
  }
  Emit(run, p);
  pos_ = const_cast<char*>(p);
  return Step::kDone;
}

// Decodes the reference at `p` into `out` (up to 4 bytes) and returns how many bytes it takes up,
// from '&' to ';'. "&#x41;" gives 'A' and 6. A result of 0 means that the window ends before the
// ';', and callers then ask for more bytes or give up at the end of the part.
std::size_t XmlScanner::Reference(const char* p, const char* end, char* out,
                                  std::size_t& out_length) const {
  if (end - p < 2) return 0;
  if (p[1] == '#') {
    const char* q = p + 2;
    bool hex = false;
    if (q < end && *q == 'x') {
      hex = true;
      ++q;
    }
    const char* digits = q;
    std::uint32_t value = 0;
    for (; q < end && *q != ';'; ++q) {
      const char c = *q;
      std::uint32_t digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        GiveUp("a malformed character reference");
      }
      value = value * (hex ? 16 : 10) + digit;
      // Testing after each digit also keeps the 32-bit value from overflowing: at most 0x10FFFF is
      // multiplied by 16 before the next test.
      if (value > 0x10FFFF) GiveUp("a character reference past U+10FFFF");
    }
    // The end of the window is tested before the empty case, since "&#" alone may simply be cut
    // off.
    if (q == end) return 0;
    if (q == digits) GiveUp("an empty character reference");
    if (!IsXmlChar(value)) GiveUp("a character reference to a character XML does not allow");
    out_length = EncodeUtf8(value, out);
    return static_cast<std::size_t>(q + 1 - p);
  }
  // The search for ';' is bounded by the longest of the names, quot and apos: in "&apos;" the ';'
  // is 5 bytes after '&'. A stray '&' thus fails after a few bytes instead of running through the
  // window.
  const char* q = p + 1;
  while (q < end && *q != ';' && q - p <= 5) ++q;
  if (q == end) return 0;
  if (*q != ';') GiveUp("an entity other than the five predefined ones");
  const std::string_view name(p + 1, static_cast<std::size_t>(q - p - 1));
  char c;
  if (name == "lt") {
    c = '<';
  } else if (name == "gt") {
    c = '>';
  } else if (name == "amp") {
    c = '&';
  } else if (name == "quot") {
    c = '"';
  } else if (name == "apos") {
    c = '\'';
  } else {
    GiveUp("an entity other than the five predefined ones");
  }
  out[0] = c;
  out_length = 1;
  return static_cast<std::size_t>(q + 1 - p);
}

const XmlScanner::Binding* XmlScanner::FindBinding(std::string_view prefix) const {
  const auto it = innermost_.find(prefix);
  return it == innermost_.end() ? nullptr : &bindings_[it->second];
}

// Records one declaration of the tag being opened. The default namespace is kept in the element
// itself, where children inherit it. A prefix goes on the bindings_ stack, with innermost_
// pointing at its latest entry.
void XmlScanner::DeclareNamespace(std::string_view prefix, std::string_view uri,
                                  OpenElement& element) {
  if (uri == kXmlNamespace || uri == kXmlnsNamespace) GiveUp("a reserved namespace declared");
  // Expat, splitting names at a space, refuses a namespace with a space in it.
  if (uri.find(' ') != std::string_view::npos) GiveUp("a namespace with a space in it");
  if (prefix.empty()) {
    // An empty URI classifies as kNone, so xmlns="" takes the default namespace away again; only
    // for a prefix is an empty URI refused.
    element.default_ns = ClassifyNamespace(uri);
    return;
  }
  if (prefix == "xml" || prefix == "xmlns") GiveUp("a reserved prefix declared");
  if (uri.empty()) GiveUp("a prefix undeclared");
  const std::size_t index = bindings_.size();
  auto [it, added] = innermost_.try_emplace(std::string(prefix), index);
  std::size_t hidden = kNoBinding;
  if (!added) {
    // The prefix is already bound further out. If x was bound at index 0 and is bound again at
    // index 1, innermost_ now gives 1 and the new binding remembers 0, which CloseElement puts
    // back.
    hidden = it->second;
    it->second = index;
  }
  bindings_.push_back(
      Binding{std::string(prefix), std::string(uri), ClassifyNamespace(uri), hidden});
}

// Growing moves the whole buffer, so while a tag is being read its values are known by offset, and
// FinishStartTag turns the offsets into pointers. With 200 bytes held and 400 to add, the capacity
// goes from 256 over 512 to 1024.
void XmlScanner::AppendValue(const char* data, std::size_t length) {
  if (values_size_ + length > values_capacity_) {
    std::size_t capacity = values_capacity_ * 2;
    while (capacity < values_size_ + length) capacity *= 2;
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), values_.get(), values_size_);
    values_ = std::move(grown);
    values_capacity_ = capacity;
  }
  std::memcpy(values_.get() + values_size_, data, length);
  values_size_ += length;
}

// Fills raw_ with the attributes of a plain tag and returns the position after its '>', or nullptr
// for anything that needs the general path. Bytes are tested from left to right, so the NUL after
// the window fails a test before anything behind it is read.
const char* XmlScanner::PlainAttributes(const char* p, std::size_t& count, bool& empty) {
  count = 0;
  empty = false;
  for (;;) {
    const char c = *p;
    if (c == '>') return p + 1;
    if (c == '/') {
      if (p[1] != '>') return nullptr;  // p[1] is at most the NUL after the window
      empty = true;
      return p + 2;
    }
    if (c != ' ' || count == kMaxAttributes) return nullptr;
    ++p;
    RawAttribute& attribute = raw_[count];
    attribute.name = p;
    // A prefixed name does not get through either: ':' is no name byte, so the test for '=' below
    // fails on it.
    if (!Is(*p, kNameStart)) return nullptr;
    ++p;
    while (Is(*p, kNameByte)) ++p;
    if (p[0] != '=' || p[1] != '"') return nullptr;
    attribute.length = static_cast<std::size_t>(p - attribute.name);
    if (attribute.length == 5 && std::memcmp(attribute.name, "xmlns", 5) == 0) return nullptr;
    for (std::size_t j = 0; j < count; ++j) {
      if (raw_[j].length == attribute.length &&
          SameBytes(raw_[j].name, attribute.name, attribute.length)) {
        return nullptr;
      }
    }
    p += 2;
    attribute.begin = p;
    while (Is(*p, kValueByte)) ++p;
    // Besides the window's end, this catches a value with a reference, an apostrophe, a tab or a
    // byte outside ASCII, all of which StartTag can handle.
    if (*p != '"') return nullptr;
    attribute.colon = 0;
    attribute.quote = const_cast<char*>(p);
    ++p;
    ++count;
  }
}

bool XmlScanner::PlainStartTag() {
  // The common form, read without any of the general checks: an unprefixed
  // name, attributes each after one space as name="text", then > or />. At
  // anything else (or the end of the window, where the NUL stops every loop)
  // it returns false having changed nothing, and StartTag reads the tag.
  const char* p = pos_ + 1;
  const char* const name = p;
  if (!Is(*p, kNameStart)) return false;
  ++p;
  while (Is(*p, kNameByte)) ++p;
  const auto name_length = static_cast<std::size_t>(p - name);
  std::size_t count = 0;
  bool empty = false;
  p = PlainAttributes(p, count, empty);
  if (p == nullptr) return false;
  // Until this call the window is unchanged. FinishStartTag writes over the closing quotes, so it
  // may run only when the tag is known to be whole.
  FinishStartTag(name, name_length, 0, count, true, empty, p);
  return true;
}

// The cell needs an open parent to take its namespace from, and room for two more levels. With a
// max_depth_ of 64 and 63 elements open, the general path takes the cell and gives up at its <v>,
// as it would for any other child.
bool XmlScanner::ValueCell() {
  // The commonest element of a worksheet, a cell with its value and nothing
  // else, read whole: <c, then r, s or t attributes (each at most once, one
  // space before each, double quotes), then ><v>text</v></c> with text of
  // plain bytes only. It is handed over as one ValueCell event (the five
  // events the general path gives), in its namespace, without opening and
  // closing the two elements one by one. At anything else (or the end of the
  // window) it returns false having changed nothing.
  if (depth_ == 0 || depth_ + 2 > max_depth_) return false;
  const char* p = pos_ + 2;
  char* quotes[3];
  std::size_t count = 0;
  unsigned seen = 0;  // which of r, s and t were read
  while (*p == ' ') {
    const char name = p[1];
    // Each name has its own bit, so a repeated one is refused, and at most three attributes ever
    // reach `quotes`.
    const unsigned bit = name == 'r' ? 1u : name == 's' ? 2u : name == 't' ? 4u : 0u;
    if (bit == 0 || (seen & bit) != 0 || p[2] != '=' || p[3] != '"') return false;
    seen |= bit;
    const char* const value = p + 4;
    p = value;
    while (Is(*p, kValueByte)) ++p;  // the NUL after the window stops it
    if (*p != '"') return false;
    quotes[count] = const_cast<char*>(p);
    // The name is one byte, three before the value: in r="A1", `value` points at A and value - 3
    // at r.
    attributes_[count] = XmlAttribute{Ns::kNone, std::string_view(value - 3, 1), value,
                                      static_cast<std::size_t>(p - value)};
    ++count;
    ++p;
  }
  if (p[0] != '>' || p[1] != '<' || p[2] != 'v' || p[3] != '>') return false;
  p += 4;
  const char* const text = p;
  while (Is(*p, kTextByte)) ++p;
  const char* const text_end = p;
  // The closing tags must be in the window as a whole. A value holding '&', ']' or a byte outside
  // ASCII also stops short of them and goes the general way.
  if (end_ - p < 8 || std::memcmp(p, "</v></c>", 8) != 0) return false;
  p += 8;
  for (std::size_t i = 0; i < count; ++i) *quotes[i] = '\0';  // values end in a NUL
  // Neither tag has a prefix or a declaration, so the parent's default namespace holds for both
  // the cell and its value.
  const Ns ns = open_[depth_ - 1].default_ns;
  pos_ = const_cast<char*>(p);
  filter_.ValueCell(ns, XmlAttributes(attributes_, count),
                    std::string_view(text, static_cast<std::size_t>(text_end - text)));
  return true;
}

// Reads any start tag the scanner supports. Each kMore leaves pos_ at the '<' and the window's
// bytes unchanged, so the tag is read again from its beginning after a refill.
XmlScanner::Step XmlScanner::StartTag() {
  if (PlainStartTag()) return Step::kDone;
  const char* p = pos_ + 1;
  const char* const end = end_;
  const char* const name = p;
  std::size_t name_colon = 0;
  p = ReadName(p, end, name_colon);
  if (p == nullptr) return Step::kMore;
  const auto name_length = static_cast<std::size_t>(p - name);

  // The attributes, values decoded into values_, each ending in a NUL.
  // `plain`: no prefix and no namespace declaration anywhere in the tag.
  bool plain = name_colon == 0;
  std::size_t count = 0;
  // Decoded values last only until the next tag that takes this path, which starts the buffer
  // again.
  values_size_ = 0;
  bool empty = false;
  for (;;) {
    const char* after_name = p;
    p = SkipSpaces(p);
    if (p == end) return Step::kMore;
    if (*p == '>') {
      ++p;
      break;
    }
    if (*p == '/') {
      if (p + 1 == end) return Step::kMore;
      if (p[1] != '>') GiveUp("'/' inside a tag");
      p += 2;
      empty = true;
      break;
    }
    // Catches a="1"b="2", where the second name follows the quote directly.
    if (p == after_name) GiveUp("attributes not separated by whitespace");
    if (count == kMaxAttributes) GiveUp("more attributes than the scanner keeps");
    RawAttribute& attribute = raw_[count];
    attribute.name = p;
    p = ReadName(p, end, attribute.colon);
    if (p == nullptr) return Step::kMore;
    attribute.length = static_cast<std::size_t>(p - attribute.name);
    if (attribute.colon != 0 ||
        (attribute.length == 5 && std::memcmp(attribute.name, "xmlns", 5) == 0)) {
      plain = false;
    }
    // Compares names as written. Two prefixes standing for one namespace are compared later, in
    // ResolveNamespaces.
    for (std::size_t j = 0; j < count; ++j) {
      if (raw_[j].length == attribute.length &&
          SameBytes(raw_[j].name, attribute.name, attribute.length)) {
        GiveUp("a duplicate attribute");
      }
    }
    p = SkipSpaces(p);
    if (p == end) return Step::kMore;
    if (*p != '=') GiveUp("an attribute without '='");
    p = SkipSpaces(p + 1);
    if (p == end) return Step::kMore;
    const char quote = *p;
    if (quote != '"' && quote != '\'') GiveUp("an attribute value without quotes");
    ++p;
    const char* run = p;
    while (Is(*p, kValueByte)) ++p;  // the NUL after the window stops it
    if (*p == quote && p != end) {
      // Plain text, the common case: the value stays in the window and its
      // closing quote becomes its NUL once the tag is whole.
      attribute.begin = run;
      attribute.quote = const_cast<char*>(p);
    } else {
      // The null quote marks a value that has to be decoded into values_. `run` still points at
      // the value's first byte, so the part already passed is copied with the first piece.
      attribute.quote = nullptr;
      attribute.value = values_size_;
      for (;;) {
        if (p == end) return Step::kMore;
        const char c = *p;
        if (Is(c, kValueByte)) {
          ++p;
          continue;
        }
        if (c == quote) break;
        // The other kind of quote is ordinary content here and stays in the run.
        if (c == '"' || c == '\'') {
          ++p;
          continue;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
          const int n = Utf8Sequence(p, end);
          if (n > 0) {
            p += n;
            continue;
          }
          if (n < 0) return Step::kMore;
          GiveUp("a byte that is not part of a character in UTF-8");
        }
        AppendValue(run, static_cast<std::size_t>(p - run));
        // Attribute values have their whitespace normalised: a tab or LF becomes a space, and CR
        // LF becomes one. A reference such as &#10; is decoded in the branch below and keeps its
        // line feed.
        if (c == '\t' || c == '\n') {
          AppendValue(" ", 1);
          ++p;
        } else if (c == '\r') {
          if (p + 1 == end) return Step::kMore;
          AppendValue(" ", 1);
          p += p[1] == '\n' ? 2 : 1;
        } else if (c == '&') {
          char decoded[4];
          std::size_t length = 0;
          const std::size_t used = Reference(p, end, decoded, length);
          if (used == 0) return Step::kMore;
          AppendValue(decoded, length);
          p += used;
        } else {
          GiveUp("'<' or a control character in an attribute value");
        }
        run = p;
      }
      AppendValue(run, static_cast<std::size_t>(p - run));
      attribute.size = values_size_ - attribute.value;
      // Copies the terminator of the empty literal, so the value ends in a NUL that its size
      // leaves out.
      AppendValue("", 1);
    }
    ++p;
    ++count;
  }

  FinishStartTag(name, name_length, name_colon, count, plain, empty, p);
  return Step::kDone;
}

// Opens the element and reports it, from either path. No kMore may follow, as the quotes are gone
// from the window. Names and plain values passed to the handler are views into that window and
// hold only until it is next filled.
void XmlScanner::FinishStartTag(const char* name, std::size_t name_length, std::size_t name_colon,
                                std::size_t count, bool plain, bool empty, const char* p) {
  // The whole tag is here: plain values end where their quotes were.
  for (std::size_t i = 0; i < count; ++i) {
    RawAttribute& a = raw_[i];
    if (a.quote != nullptr) {
      *a.quote = '\0';
      a.text = a.begin;
      a.size = static_cast<std::size_t>(a.quote - a.begin);
    } else {
      a.text = values_.get() + a.value;
    }
    attributes_[i] = XmlAttribute{Ns::kNone, std::string_view(a.name, a.length), a.text, a.size};
  }
  if (depth_ >= max_depth_) GiveUp("elements nested deeper than the part's limit");
  // Grown before the reference to the new entry is taken, since resizing may move the entries.
  if (depth_ == open_.size()) open_.resize(open_.size() * 2);
  OpenElement& element = open_[depth_];
  // The stack's height before this tag's own declarations; CloseElement pops the bindings back to
  // it.
  element.bindings = static_cast<std::uint32_t>(bindings_.size());
  element.default_ns = depth_ == 0 ? Ns::kNone : open_[depth_ - 1].default_ns;
  element.name_begin = static_cast<std::uint32_t>(names_size_);
  element.name_length = static_cast<std::uint32_t>(name_length);
  // For "x:c" the colon is at 1 and the local name at 2.
  element.local_offset = static_cast<std::uint32_t>(name_colon == 0 ? 0 : name_colon + 1);
  const std::string_view qname(name, name_length);
  std::string_view local = qname;
  std::size_t attribute_count = 0;
  if (plain) {
    attribute_count = count;
    element.ns = element.default_ns;
  } else {
    // Must come before the element's own prefix is looked up, because a declaration in the same
    // tag applies to it, as in <x:c xmlns:x="...">.
    ResolveNamespaces(count, element);
    attribute_count = resolved_count_;
    if (name_colon == 0) {
      element.ns = element.default_ns;
    } else {
      const std::string_view prefix = qname.substr(0, name_colon);
      local = qname.substr(name_colon + 1);
      if (prefix == "xml") {
        element.ns = Ns::kXml;
      } else {
        if (prefix == "xmlns") GiveUp("an element with the prefix xmlns");
        const Binding* binding = FindBinding(prefix);
        if (binding == nullptr) GiveUp("an element prefix never declared");
        element.ns = binding->ns;
      }
    }
  }
  // The name is copied out of the window, which may have moved on by the time the end tag is
  // compared with it.
  if (names_size_ + name_length > names_.size()) names_.resize(2 * (names_size_ + name_length));
  for (std::size_t i = 0; i < name_length; ++i) names_[names_size_ + i] = name[i];
  names_size_ += name_length;
  ++depth_;
  const Ns ns = element.ns;
  pos_ = const_cast<char*>(p);
  // Set before a possible CloseElement, which moves on to the epilog when the root itself is
  // empty.
  where_ = Where::kContent;
  filter_.Start(ns, local, XmlAttributes(attributes_, attribute_count));
  if (empty) {
    filter_.End(ns, local);
    CloseElement();
  }
}

// Goes over the attributes twice, as a prefix may be used before the attribute that declares it.
// The result replaces attributes_ without the declarations; since it is built from raw_, writing
// over attributes_ loses nothing.
void XmlScanner::ResolveNamespaces(std::size_t count, OpenElement& element) {
  // Declarations first: they hold for the element's own name and attributes.
  for (std::size_t i = 0; i < count; ++i) {
    const RawAttribute& a = raw_[i];
    const std::string_view qname(a.name, a.length);
    if (qname == "xmlns") {
      DeclareNamespace("", a.text, element);
    } else if (a.colon == 5 && qname.substr(0, 5) == "xmlns") {
      // Six bytes are "xmlns:", so "xmlns:r" declares the prefix r.
      DeclareNamespace(qname.substr(6), a.text, element);
    }
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const RawAttribute& a = raw_[i];
    const std::string_view qname(a.name, a.length);
    XmlAttribute attribute;
    attribute.value = a.text;
    attribute.size = a.size;
    if (a.colon == 0) {
      if (qname == "xmlns") continue;
      attribute.local = qname;
      // An attribute without a prefix has no namespace, whatever the default is. Its empty URI
      // also keeps it out of the duplicate test below.
      uris_[n] = {};
    } else {
      const std::string_view prefix = qname.substr(0, a.colon);
      if (prefix == "xmlns") continue;
      attribute.local = qname.substr(a.colon + 1);
      std::string_view uri;
      if (prefix == "xml") {
        attribute.ns = Ns::kXml;
        uri = kXmlNamespace;
      } else {
        const Binding* binding = FindBinding(prefix);
        if (binding == nullptr) GiveUp("an attribute prefix never declared");
        attribute.ns = binding->ns;
        uri = binding->uri;
      }
      for (std::size_t j = 0; j < n; ++j) {
        // The full URIs are compared, not the Ns values, because kOther stands for many different
        // namespaces.
        if (!uris_[j].empty() && uris_[j] == uri && attributes_[j].local == attribute.local) {
          GiveUp("two attributes with the same namespace and local name");
        }
      }
      uris_[n] = uri;
    }
    attributes_[n++] = attribute;
  }
  resolved_count_ = n;
}

// Undoes what opening the element added. Bindings are popped latest first, each putting back the
// one it hid or removing the prefix altogether. The name's bytes are given up too, so the end
// event must be handed on before this call.
void XmlScanner::CloseElement() {
  const OpenElement& element = open_[--depth_];
  names_size_ = element.name_begin;
  while (bindings_.size() > element.bindings) {
    const Binding& binding = bindings_.back();
    const auto it = innermost_.find(std::string_view(binding.prefix));
    if (binding.hidden == kNoBinding) {
      innermost_.erase(it);
    } else {
      it->second = binding.hidden;
    }
    bindings_.pop_back();
  }
  if (depth_ == 0) where_ = Where::kEpilog;
}

XmlScanner::Step XmlScanner::EndTag() {
  const OpenElement& element = open_[depth_ - 1];
  const char* p = pos_ + 2;
  const char* const end = end_;
  // Asks for the name and one byte more, so that the byte after it can be read below.
  if (static_cast<std::size_t>(end - p) <= element.name_length) return Step::kMore;
  // Compares the name with its prefix, as written in the start tag.
  if (!SameBytes(p, names_.data() + element.name_begin, element.name_length)) {
    GiveUp("an end tag that does not match its start tag");
  }
  p += element.name_length;
  // A longer name fails here: for </ab> closing <a>, the 'a' matches, no space is skipped and 'b'
  // is not '>'.
  if (*p != '>') {
    p = SkipSpaces(p);
    if (p == end) return Step::kMore;
    if (*p != '>') GiveUp("an end tag that does not match its start tag");
  }
  ++p;
  pos_ = const_cast<char*>(p);
  const std::string_view local(names_.data() + element.name_begin + element.local_offset,
                               element.name_length - element.local_offset);
  filter_.End(element.ns, local);
  CloseElement();
  return Step::kDone;
}

// Checks a comment and passes over it without an event. The scan starts after "<!--", so the
// opening dashes of <!--> do not close it.
XmlScanner::Step XmlScanner::Comment() {
  const char* const end = end_;
  const char* p =
      ScanToTerminator(pos_ + 4, end, "--", "a byte that is not a character of XML in a comment");
  if (p == nullptr || end - p < 3) return Step::kMore;
  // XML allows "--" in a comment only as part of its end, so the first one found must be followed
  // by '>'.
  if (p[2] != '>') GiveUp("-- inside a comment");
  pos_ = const_cast<char*>(p + 3);
  return Step::kDone;
}

// Checks an instruction and passes over it; neither target nor content reaches the handler.
XmlScanner::Step XmlScanner::ProcessingInstruction() {
  const char* p = pos_ + 2;
  const char* const end = end_;
  if (p == end) return Step::kMore;
  const char* target = p;
  std::size_t colon = 0;
  p = ReadName(p, end, colon);
  if (p == nullptr) return Step::kMore;
  if (colon != 0) GiveUp("a processing instruction target with a colon");
  // The target xml is reserved in any mix of cases, and a real declaration has been consumed by
  // XmlDeclaration before this can run.
  if (EqualsIgnoringAsciiCase(std::string_view(target, static_cast<std::size_t>(p - target)),
                              "xml")) {
    GiveUp("an XML declaration out of place");
  }
  // The target ends the instruction ("?>") or is followed by whitespace.
  if (*p == '?') {
    if (end - p < 2) return Step::kMore;
    if (p[1] != '>') GiveUp("a malformed processing instruction");
  } else if (!Is(*p, kSpace)) {
    GiveUp("a malformed processing instruction");
  }
  // Starts right after the target, so in <?a?> the '?' already found begins the terminator.
  p = ScanToTerminator(p, end, "?>",
                       "a byte that is not a character of XML in a processing instruction");
  if (p == nullptr) return Step::kMore;
  pos_ = const_cast<char*>(p + 2);
  return Step::kDone;
}

XmlScanner::Step XmlScanner::CData() {
  const char* const begin = pos_ + 9;
  const char* const end = end_;
  // Find the end first: nothing is handed on before the section is whole.
  const char* const close = ScanToTerminator(
      begin, end, "]]>", "a byte that is not a character of XML in a CDATA section");
  if (close == nullptr) return Step::kMore;
  // The window is not refilled while the content is handed on, so `begin` and `close` stay valid
  // although pos_ has moved past them.
  pos_ = const_cast<char*>(close + 3);
  const char* run = begin;
  // Only line ends are rewritten, as in Text; '&', '<' and ']' are plain characters here. A CR
  // just before the "]]>" counts as a line end of its own.
  for (const char* q = begin; q < close;) {
    if (*q != '\r') {
      ++q;
      continue;
    }
    Emit(run, q);
    filter_.Text("\n");
    q += (q + 1 < close && q[1] == '\n') ? 2 : 1;
    run = q;
  }
  Emit(run, close);
  return Step::kDone;
}

}  // namespace tuvo::xml
