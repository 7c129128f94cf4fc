// Any bytes parsed as XML by the reader's own scanner and by expat: whenever
// the scanner reads a document to its end, expat reads it too and both hand
// over the same events (elements, namespaces, attributes in order, and the
// same character data, however cut). When the scanner gives up, the events
// it handed over so far are the first ones expat hands over. The scanner is
// fed in pieces of varied sizes and with a small window as well, so that
// every token is also read across a refill.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xml/xml_scanner.h"
#include "spreadsheet/xml/xml_stream.h"
#include "spreadsheet/zip/byte_source.h"

namespace {

using tuvo::xml::Ns;
using tuvo::xml::XmlAttributes;
using tuvo::zip::ByteSource;

// Hands the bytes over in pieces whose sizes follow a fixed pseudo-random
// sequence between 1 and `largest`.
class PieceSource : public ByteSource {
 public:
  PieceSource(const std::uint8_t* data, std::size_t size, std::size_t largest, std::uint32_t seed)
      : data_(data), size_(size), largest_(largest), state_(seed | 1) {}
  std::size_t Read(char* buffer, std::size_t capacity) override {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    std::size_t n = 1 + state_ % largest_;
    if (n > capacity) n = capacity;
    if (n > size_ - offset_) n = size_ - offset_;
    for (std::size_t i = 0; i < n; ++i) buffer[i] = static_cast<char>(data_[offset_ + i]);
    offset_ += n;
    return n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t largest_;
  std::uint32_t state_;
  std::size_t offset_ = 0;
};

class Recorder : public tuvo::xml::XmlHandler {
 public:
  void StartElement(Ns ns, std::string_view local, const XmlAttributes& attributes) override {
    std::string event = "S" + std::to_string(static_cast<int>(ns)) + " " + std::string(local);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      event += " " + std::to_string(static_cast<int>(attributes[i].ns)) + ":" +
               std::string(attributes[i].local) + "=" + attributes[i].value;
    }
    events.push_back(std::move(event));
    in_text_ = false;
  }
  void EndElement(Ns ns, std::string_view local) override {
    events.push_back("E" + std::to_string(static_cast<int>(ns)) + " " + std::string(local));
    in_text_ = false;
  }
  void Text(std::string_view text) override {
    if (text.empty()) events.push_back("empty text");
    if (!in_text_) events.emplace_back("T");
    events.back() += text;
    in_text_ = true;
  }
  std::vector<std::string> events;

 private:
  bool in_text_ = false;
};

// Whether `part` (what the scanner handed over before giving up) begins
// `whole`. Text after its last element event is left out: expat may drop the
// text of a run that holds the error, and no reader acts on text before the
// element around it ends.
bool BeginsWith(const std::vector<std::string>& whole, std::vector<std::string> part) {
  if (!part.empty() && part.back()[0] == 'T') part.pop_back();
  if (part.size() > whole.size()) return false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] != whole[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Recorder expat;
  bool expat_read = true;
  {
    PieceSource source(data, size, 65536, 1);
    const std::string where = "fuzz.xml: ";
    try {
      tuvo::xml::XmlStream stream(source, where, expat, tuvo::xml::kLargePartMarkup);
      while (stream.Run()) {
      }
    } catch (const tuvo::SpreadsheetError&) {
      expat_read = false;
    }
  }
  struct Feed {
    std::size_t window;
    std::size_t largest_piece;
  };
  for (const Feed feed : {Feed{65536, 4096}, Feed{96, 7}}) {
    Recorder scanned;
    PieceSource source(data, size, feed.largest_piece, static_cast<std::uint32_t>(size) + 7);
    bool scanner_read = true;
    try {
      tuvo::xml::XmlScanner scanner(source, scanned, feed.window);
      while (scanner.Run()) {
      }
    } catch (const tuvo::zip::FastPathFailure&) {
      scanner_read = false;
    }
    if (scanner_read && (!expat_read || scanned.events != expat.events)) std::abort();
    if (!scanner_read && !BeginsWith(expat.events, scanned.events)) std::abort();
  }
  return 0;
}
