// The shared string table: every <si> item's text, decoded once when the
// workbook opens and held for the cells that refer to it by index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xlsx/fast_path.h"
#include "spreadsheet/xlsx/text_item.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

class SharedStrings {
 public:
  std::size_t size() const { return size_; }
  // The text of item `index`; the caller checks the index against size().
  std::u16string_view Get(std::size_t index) const {
    const std::size_t block = index / kBlock;
    const std::size_t slot = index % kBlock;
    std::size_t begin;
    std::size_t end;
    if (block < blocks_.size()) {
      const Block& b = blocks_[block];
      begin = b.base + (slot == 0 ? 0 : Offset(b, slot - 1));
      end = b.base + Offset(b, slot);
    } else {  // the last block, not yet packed
      begin = slot == 0 ? open_base_ : open_ends_[slot - 1];
      end = open_ends_[slot];
    }
    return std::u16string_view(text_).substr(begin, end - begin);
  }

  // Used while reading the part.
  std::u16string& text() { return text_; }
  void EndItem();

 private:
  // Where the items end, kept in blocks of kBlock items: the text's offset
  // before the block, and each item's end from there in the fewest bytes that
  // hold the block's largest (1, 2 or 4). An item costs little more than a
  // byte of index when its text is short or empty, whatever their number.
  static constexpr std::size_t kBlock = 64;
  struct Block {
    std::uint32_t base;     // in text_ (the part limit keeps it below 4G)
    std::uint32_t offsets;  // where the block's ends begin in offsets_
    std::uint8_t width;     // bytes of each end
  };
  std::size_t Offset(const Block& block, std::size_t slot) const {
    const std::uint8_t* p = offsets_.data() + block.offsets + slot * block.width;
    if (block.width == 1) return p[0];
    if (block.width == 2) return static_cast<std::size_t>(p[0] | p[1] << 8);
    return static_cast<std::size_t>(p[0]) | static_cast<std::size_t>(p[1]) << 8 |
           static_cast<std::size_t>(p[2]) << 16 | static_cast<std::size_t>(p[3]) << 24;
  }

  std::u16string text_;  // all items, one after another
  std::vector<Block> blocks_;
  std::vector<std::uint8_t> offsets_;
  std::uint32_t open_base_ = 0;           // the block being filled: its base,
  std::uint32_t open_ends_[kBlock] = {};  // and its items' ends in text_
  std::size_t size_ = 0;
};

// The longest text one string item may hold, in UTF-16 code units. Excel
// itself stops at 32767 characters; other writers may go further.
inline constexpr std::size_t kMaxItemLength = 1u << 20;
static_assert(kFastPathItemBytes <= 4 * kMaxItemLength + 64);

// Reads the whole part fast, or else on the reference path
// (ReadFastOrReference, fast_path.h).
SharedStrings ReadSharedStrings(const zip::ZipPackage& package, std::string_view part,
                                const zip::PackageLimits& limits, ReadPath path);

}  // namespace tuvo::xlsx
