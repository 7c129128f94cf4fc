// Bounds on the markup of a part, which real workbooks stay far below and a
// crafted part would use to make a parser slow or hungry: how deep elements
// nest, how many attributes one element has and how long their values are,
// and how long one tag, comment or processing instruction is. Character data
// (cell text) is not bounded here: the parsers hand it over in pieces.
//
// The large parts (worksheets, shared strings) get room for any writer's
// output; the small ones (workbook, styles, relationships) tight bounds of
// their own. The scanner's own window and attribute table are no larger than
// the large parts' bounds, so whatever it reads the reference parser's guard
// (markup_guard.h) would let through too.
#pragma once

#include <cstddef>

namespace tuvo::xml {

struct MarkupLimits {
  std::size_t max_depth;            // elements open at once
  std::size_t max_attributes;       // per element, namespace declarations included
  std::size_t max_attribute_bytes;  // one attribute value, as stored
  std::size_t max_tag_bytes;        // one start or end tag, from '<' to '>'
  std::size_t max_comment_bytes;    // one comment, processing instruction or declaration
};

inline constexpr MarkupLimits kLargePartMarkup{256, 256, 512u << 10, 1u << 20, 1u << 20};
inline constexpr MarkupLimits kSmallPartMarkup{64, 128, 32u << 10, 64u << 10, 64u << 10};

}  // namespace tuvo::xml
