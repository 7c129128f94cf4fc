/*
 * Turns the shared string part into one long UTF-16 text plus a compact index of where each item
 * ends. A handler follows the XML events and has each si item's text written straight onto the end
 * of that text, then EndItem records where it stops and packs the ends 64 at a time. The fast and
 * the reference reader feed the same handler class and differ in how the bytes are inflated and
 * scanned.
 */
#include "spreadsheet/xlsx/shared_strings.h"

#include <algorithm>
#include <cstdint>

#include "spreadsheet/xlsx/read_ahead.h"
#include "spreadsheet/xlsx/text_item.h"
#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xml/xml_scanner.h"
#include "spreadsheet/xml/xml_stream.h"
#include "spreadsheet/zip/part_inflater.h"
#include "threads/thread_policy.h"

namespace tuvo::xlsx {
namespace {

class SharedStringsHandler : public xml::XmlHandler {
 public:
  SharedStringsHandler(std::string file_name, std::string part_name)
      : file_name_(std::move(file_name)), part_name_(std::move(part_name)) {
    item_.set_limit(kMaxItemLength);
  }

  void set_fast_path() { item_.set_fast_path_limit(kFastPathItemBytes); }

  void StartElement(xml::Ns ns, std::string_view local,
                    const xml::XmlAttributes& attributes) override {
    // Counts from the root at 0; EndElement decrements first, so an element closes with the same
    // depth it opened with.
    const int depth = depth_++;
    if (depth == 0) {
      if (ns != xml::Ns::kMain || local != "sst") {
        Fail(SpreadsheetFailure::kCorrupt, PartPrefix(file_name_, part_name_) +
                                               "the root element is <" + std::string(local) +
                                               ">, expected <sst>");
      }
      return;
    }
    if (depth == 1) {
      if (ns == xml::Ns::kMain && local == "si") {
        in_item_ = true;
        // The builder appends to the result itself, so text added to it between here and EndItem
        // belongs to this item.
        item_.Begin(attributes, &result.text());
      }
      return;
    }
    if (in_item_) item_.StartElement(ns, local, attributes);
  }

  void EndElement(xml::Ns, std::string_view) override {
    const int depth = --depth_;
    if (!in_item_) return;
    if (depth == 1) {
      in_item_ = false;
      // Looked at once the item closes. EndItem has not counted the item yet, so size() is its
      // index from 0.
      if (item_.overflowed()) {
        Fail(SpreadsheetFailure::kTooLarge,
             PartPrefix(file_name_, part_name_) + "shared string " + std::to_string(result.size()) +
                 " holds more than " + std::to_string(kMaxItemLength) + " characters");
      }
      result.EndItem();
      return;
    }
    item_.EndElement();
  }

  void Text(std::string_view text) override {
    if (in_item_) item_.Text(text);
  }

  SharedStrings result;

 private:
  std::string file_name_;
  std::string part_name_;
  StringItemBuilder item_;
  int depth_ = 0;
  bool in_item_ = false;
};

}  // namespace

// Closes the item whose text was appended last, so the text must be complete by now; an item
// without text gets the same end as the one before it.
void SharedStrings::EndItem() {
  const std::size_t slot = size_ % kBlock;
  open_ends_[slot] = static_cast<std::uint32_t>(text_.size());
  ++size_;
  if (slot + 1 < kBlock) return;
  // Ends never decrease, so the last one is the largest. With a base of 1000 and a last end of
  // 1300 it is 300, which needs 2 bytes, and the block takes 128.
  const std::uint32_t largest = open_ends_[kBlock - 1] - open_base_;
  const std::uint8_t width = largest <= 0xFF ? 1 : largest <= 0xFFFF ? 2 : 4;
  blocks_.push_back(Block{open_base_, static_cast<std::uint32_t>(offsets_.size()), width});
  for (const std::uint32_t end : open_ends_) {
    const std::uint32_t offset = end - open_base_;
    // Lowest byte first, the order Offset reads: 300 is stored as 0x2C, 0x01.
    for (std::uint8_t i = 0; i < width; ++i)
      offsets_.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
  }
  open_base_ = open_ends_[kBlock - 1];
}

namespace {

SharedStrings ReadSharedStringsFast(const zip::ZipPackage& package, std::string_view part,
                                    const zip::InflateLimits& inflate_limits) {
  std::unique_ptr<zip::ByteSource> bytes;
  std::size_t window = xml::XmlScanner::kWindow;
  std::uint64_t part_size = 0;  // as the archive's directory says
  if (auto inflater = zip::PartInflater::Open(package, part, inflate_limits)) {
    part_size = inflater->size();
    window = xml::XmlScanner::WindowFor(inflater->size());
    if (inflater->size() >= CurrentThreadPolicy().inflate_ahead_from_bytes) {
      bytes = std::make_unique<ReadAhead>(std::move(inflater));
    } else {
      bytes = std::move(inflater);
    }
  } else {
    // part_size stays 0 here, so the reserve below asks for nothing.
    bytes = package.OpenPart(part, inflate_limits);
  }
  SharedStringsHandler handler(package.file_name(), std::string(part));
  handler.set_fast_path();
  // The text never holds more code units than the part has bytes; room
  // for that much at once spares copying it as it grows. The size is only
  // what the archive's directory claims, so no more than kReservedUnits
  // is taken on its word (a system that commits what it reserves would
  // otherwise pay for a claim the part never makes good).
  constexpr std::uint64_t kReservedUnits = 32u << 20;
  handler.result.text().reserve(
      static_cast<std::size_t>(std::min({part_size, inflate_limits.max_bytes, kReservedUnits})));
  xml::XmlScanner scanner(*bytes, handler, window);
  while (scanner.Run()) {
  }
  // A member is not moved by a plain return, which would copy the whole table.
  return std::move(handler.result);
}

SharedStrings ReadSharedStringsReference(const zip::ZipPackage& package, std::string_view part,
                                         const zip::InflateLimits& inflate_limits) {
  auto reader = package.OpenPart(part, inflate_limits);
  SharedStringsHandler handler(package.file_name(), std::string(part));
  xml::XmlStream::ParseAll(*reader, handler, xml::kLargePartMarkup);
  return std::move(handler.result);
}

}  // namespace

SharedStrings ReadSharedStrings(const zip::ZipPackage& package, std::string_view part,
                                const zip::PackageLimits& limits, ReadPath path) {
  const zip::InflateLimits inflate_limits = limits.For(limits.max_shared_strings_bytes);
  // Each attempt builds its own handler, so strings gathered before a fast failure never reach the
  // reference result.
  return ReadFastOrReference(
      path, [&] { return ReadSharedStringsFast(package, part, inflate_limits); },
      [&] { return ReadSharedStringsReference(package, part, inflate_limits); });
}

}  // namespace tuvo::xlsx
