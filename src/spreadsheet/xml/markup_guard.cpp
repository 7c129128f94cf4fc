/*
 * Follows XML markup byte by byte with a state machine and raises kTooLarge as soon as a tag, an
 * attribute, a comment or the nesting passes its limit. Bytes come in through Read, which pulls
 * them from the source, or through Follow, and both end in Scan. The state, the token's length,
 * the depth and the last two bytes are kept in members, so a token may be split between calls at
 * any point. The bytes must therefore come in document order, with none left out or given twice.
 */
#include "spreadsheet/xml/markup_guard.h"

#include <cstring>

#include "spreadsheet/reading/read_failure.h"

namespace tuvo::xml {

MarkupGuard::MarkupGuard(zip::ByteSource& source, const MarkupLimits& limits,
                         const std::string& where)
    : source_(&source), limits_(limits), where_(where) {}

MarkupGuard::MarkupGuard(const MarkupLimits& limits, const std::string& where)
    : source_(nullptr), limits_(limits), where_(where) {}

std::size_t MarkupGuard::Read(char* buffer, std::size_t capacity) {
  if (source_ == nullptr) return 0;
  const std::size_t n = source_->Read(buffer, capacity);
  // The scan runs before the return, so when it raises, the caller does not get the count of the
  // bytes just read.
  Scan(buffer, buffer + n);
  return n;
}

void MarkupGuard::Over(const char* what, std::size_t limit, const char* unit) const {
  reading::Fail(SpreadsheetFailure::kTooLarge,
                where_ + what + " " + std::to_string(limit) + unit + ", the limit for this part");
}

void MarkupGuard::Scan(const char* p, const char* const end) {
  while (p < end) {
    if (state_ == State::kText) {
      const auto* open =
          static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      // No '<' in the rest means the piece ends in text; the state stays kText for the next call.
      if (open == nullptr) return;
      p = open + 1;
      state_ = State::kOpen;
      token_ = 1;
      continue;
    }
    const char c = *p++;
    ++token_;
    // The token's length, its last byte included.
    switch (state_) {
      case State::kStartTag:
      case State::kValue:
      case State::kEndTag:
        if (token_ > limits_.max_tag_bytes)
          Over("a tag longer than", limits_.max_tag_bytes, " bytes");
        break;
      case State::kComment:
        if (token_ > limits_.max_comment_bytes) {
          Over("a comment longer than", limits_.max_comment_bytes, " bytes");
        }
        break;
      case State::kInstruction:
        if (token_ > limits_.max_comment_bytes) {
          Over("a processing instruction longer than", limits_.max_comment_bytes, " bytes");
        }
        break;
      case State::kDeclaration:
        if (token_ > limits_.max_comment_bytes) {
          Over("a declaration longer than", limits_.max_comment_bytes, " bytes");
        }
        break;
      // A CDATA section lands here, so its length is not bounded, as with other character data.
      default:
        break;
    }
    switch (state_) {
      case State::kOpen:
        if (c == '/') {
          state_ = State::kEndTag;
        } else if (c == '?') {
          state_ = State::kInstruction;
        } else if (c == '!') {
          state_ = State::kBang;
        } else {
          // The first byte after '<' already opens the element, so even <a/> takes a level until
          // its '>' gives it back.
          if (++depth_ > limits_.max_depth)
            Over("elements nested more than", limits_.max_depth, " deep");
          state_ = State::kStartTag;
          attributes_ = 0;
        }
        break;
      case State::kStartTag:
        if (c == '"' || c == '\'') {
          quote_ = c;
          value_ = 0;
          state_ = State::kValue;
        } else if (c == '=') {
          if (++attributes_ > limits_.max_attributes) {
            Over("an element with more than", limits_.max_attributes, " attributes");
          }
        } else if (c == '>') {
          // Only a '/' right before the '>' closes the element: in <a b="/"> the byte before is
          // the quote. The depth test keeps the unsigned count from wrapping on surplus end tags.
          if (last_ == '/' && depth_ > 0) --depth_;
          state_ = State::kText;
        }
        break;
      case State::kValue:
        if (c == quote_) {
          state_ = State::kStartTag;
        } else if (++value_ > limits_.max_attribute_bytes) {
          Over("an attribute value longer than", limits_.max_attribute_bytes, " bytes");
        }
        break;
      case State::kEndTag:
        if (c == '>') {
          if (depth_ > 0) --depth_;
          state_ = State::kText;
        }
        break;
      case State::kBang:
        // "<!-" starts a comment, "<![" a CDATA section; anything else is a
        // declaration (which the parser refuses).
        state_ = c == '-' ? State::kComment : c == '[' ? State::kCData : State::kDeclaration;
        break;
      case State::kComment:
        // The shortest comment, <!---->, has 7 bytes. Without the length test, <!--> would end on
        // the dashes that opened it.
        if (c == '>' && last_ == '-' && before_ == '-' && token_ >= 7) state_ = State::kText;
        break;
      case State::kCData:
        if (c == '>' && last_ == ']' && before_ == ']') state_ = State::kText;
        break;
      case State::kDeclaration:
        if (c == '>') state_ = State::kText;
        break;
      case State::kInstruction:
        if (c == '>' && last_ == '?' && token_ >= 4) state_ = State::kText;
        break;
      case State::kText:
        break;
    }
    before_ = last_;
    last_ = c;
    if (state_ == State::kText) {
      last_ = 0;
      before_ = 0;
    }
  }
}

}  // namespace tuvo::xml
