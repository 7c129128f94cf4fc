/*
 * Streams the styles part once and reduces it to one number format kind per cell format. While
 * parsing, the handler gathers format codes keyed by id and, in document order, the format id of
 * each cellXfs entry. Build joins the two only after the parse has ended, so the result does not
 * depend on which section comes first. A nesting counter and the current child of the root decide
 * which elements count.
 */
#include "spreadsheet/xlsx/styles_part.h"

#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>

#include "spreadsheet/xlsx/xlsx_errors.h"
#include "spreadsheet/xml/xml_stream.h"

namespace tuvo::xlsx {
namespace {

// Missing, malformed, negative or overflowing text gives 0. The number has to reach the end of the
// text: "14" gives 14, "14x" gives 0.
int ParseFormatId(const char* text) {
  if (text == nullptr) return 0;
  int value = 0;
  const char* end = text + std::strlen(text);
  auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end || value < 0) return 0;
  return value;
}

class StylesHandler : public xml::XmlHandler {
 public:
  StylesHandler(std::string file_name, std::string part_name)
      : file_name_(std::move(file_name)), part_name_(std::move(part_name)) {}

  void StartElement(xml::Ns ns, std::string_view local,
                    const xml::XmlAttributes& attributes) override {
    // Foreign elements are counted too, because EndElement decrements without looking at the
    // namespace.
    const int depth = depth_++;
    if (depth == 0) {
      if (ns != xml::Ns::kMain || local != "styleSheet") {
        Fail(SpreadsheetFailure::kCorrupt, PartPrefix(file_name_, part_name_) +
                                               "the root element is <" + std::string(local) +
                                               ">, expected <styleSheet>");
      }
      return;
    }
    if (ns != xml::Ns::kMain) return;
    if (depth == 1) {
      parent_ = local == "numFmts"   ? Parent::kNumFmts
                : local == "cellXfs" ? Parent::kCellXfs
                                     : Parent::kOther;
      return;
    }
    if (depth != 2) return;
    if (parent_ == Parent::kNumFmts && local == "numFmt") {
      const char* code = attributes.Find("formatCode");
      const int id = ParseFormatId(attributes.Find("numFmtId"));
      if (code != nullptr) CheckCodeLength(id, code);
      codes_[id] = code != nullptr ? code : "";
    } else if (parent_ == Parent::kCellXfs && local == "xf") {
      // An xf without a numFmtId still takes a place, since a cell's s attribute is a position in
      // this list and a gap would shift the formats after it.
      xf_format_ids_.push_back(ParseFormatId(attributes.Find("numFmtId")));
    }
  }
  void EndElement(xml::Ns, std::string_view) override {
    // StartElement leaves parent_ alone for a foreign child of the root, so without this reset the
    // entries inside one could be taken for the previous section's.
    if (--depth_ == 1) parent_ = Parent::kOther;
  }
  void Text(std::string_view) override {}

  // A code longer than any spreadsheet program writes is refused.
  void CheckCodeLength(int id, std::string_view code) const {
    std::size_t characters = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so the limit is in code points: "0 €"
    // is five bytes but three characters.
    for (const char c : code) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters > cell_text::kMaxNumberFormatCharacters) {
      Fail(SpreadsheetFailure::kTooLarge,
           PartPrefix(file_name_, part_name_) + "number format " + std::to_string(id) +
               " has a code of " + std::to_string(characters) + " characters, more than the " +
               std::to_string(cell_text::kMaxNumberFormatCharacters) +
               " a number format code may hold");
    }
  }

  CellStyles Build() const {
    std::unordered_map<int, cell_text::NumberFormatKind> by_id;
    std::vector<cell_text::NumberFormatKind> kinds;
    kinds.reserve(xf_format_ids_.size());
    for (int id : xf_format_ids_) {
      // Classification runs once per distinct id: the ids 0, 14, 14 take two calls and yield three
      // kinds.
      auto known = by_id.find(id);
      if (known == by_id.end()) {
        auto code = codes_.find(id);
        const std::string_view text = code != codes_.end() ? std::string_view(code->second) : "";
        known = by_id.emplace(id, cell_text::ClassifyNumberFormat(id, text)).first;
      }
      kinds.push_back(known->second);
    }
    return CellStyles(std::move(kinds));
  }

 private:
  enum class Parent { kOther, kNumFmts, kCellXfs };
  std::string file_name_;
  std::string part_name_;
  int depth_ = 0;
  Parent parent_ = Parent::kOther;
  std::unordered_map<int, std::string> codes_;
  std::vector<int> xf_format_ids_;
};

}  // namespace

CellStyles ReadStylesPart(const zip::ZipPackage& package, std::string_view part,
                          const zip::PackageLimits& limits) {
  auto reader = package.OpenPart(part, limits.For(limits.max_other_part_bytes));
  StylesHandler handler(package.file_name(), std::string(part));
  xml::XmlStream::ParseAll(*reader, handler, xml::kSmallPartMarkup);
  return handler.Build();
}

}  // namespace tuvo::xlsx
