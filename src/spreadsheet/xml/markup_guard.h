// Holds a part's bytes to its markup limits (markup_limits.h) on their way to
// the reference parser. Expat reads an unfinished token again from its start
// with every piece it is given and keeps every open element, so a very long
// tag or comment, or very deep nesting, costs it time or memory out of
// proportion; the guard follows the tokens with a small state machine and
// stops the part as soon as one goes over its bound, before expat sees it.
//
// Over a bound it raises SpreadsheetError kTooLarge naming the bound and the
// part. It follows well-formed XML exactly; on malformed input it may count
// differently, and the parser or the guard stops the part, whichever comes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "spreadsheet/xml/markup_limits.h"
#include "spreadsheet/zip/byte_source.h"

namespace tuvo::xml {

class MarkupGuard final : public zip::ByteSource {
 public:
  // `where` begins descriptions (the file and part) and must outlive the guard.
  MarkupGuard(zip::ByteSource& source, const MarkupLimits& limits, const std::string& where);
  // A guard that only follows the bytes handed to Follow (for a parser that
  // reads them itself).
  MarkupGuard(const MarkupLimits& limits, const std::string& where);

  // Reads from the source and follows what it read.
  std::size_t Read(char* buffer, std::size_t capacity) override;
  // Follows the next `size` bytes of the part.
  void Follow(const char* data, std::size_t size) { Scan(data, data + size); }

  // The elements open at the end of the bytes followed so far.
  std::size_t depth() const { return depth_; }

 private:
  enum class State : std::uint8_t {
    kText,
    kOpen,      // after '<'
    kStartTag,  // in a start tag, outside attribute values
    kValue,     // in an attribute value
    kEndTag,
    kBang,  // after "<!": a comment, CDATA section or declaration follows
    kComment,
    kCData,
    kDeclaration,
    kInstruction,
  };
  void Scan(const char* p, const char* end);
  [[noreturn]] void Over(const char* what, std::size_t limit, const char* unit) const;

  zip::ByteSource* source_;
  MarkupLimits limits_;
  const std::string& where_;
  State state_ = State::kText;
  std::size_t token_ = 0;       // bytes of the current token so far
  std::size_t value_ = 0;       // bytes of the current attribute value
  std::size_t attributes_ = 0;  // of the current start tag
  std::size_t depth_ = 0;
  char quote_ = 0;
  char last_ = 0;    // the byte before, within the token
  char before_ = 0;  // and the one before that
};

}  // namespace tuvo::xml
