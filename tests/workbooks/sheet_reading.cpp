/*
 * Opens a workbook's active sheet through whichever factory the caller passes, so the same steps
 * can run against different spreadsheet implementations, reads cells as UTF-8, and turns a
 * SpreadsheetError thrown by a step into a value to inspect.
 */
#include "workbooks/sheet_reading.h"

namespace tuvo::test {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. A lone surrogate keeps its value and takes the three-byte branch below.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string OpenSheet::Cell(std::int32_t row, std::int32_t column) {
  std::u16string text;
  sheet->ReadCellText(row, column, text);
  return ToUtf8(text);
}

OpenSheet OpenActiveSheet(const SpreadsheetFactory& factory, const std::string& path) {
  OpenSheet open;
  open.app = factory();
  open.book = open.app->Open(path);
  open.sheet = open.book->ActiveSheet();
  return open;
}

// Empty when the step finishes without throwing; exceptions of other types pass through to the
// caller.
std::optional<SpreadsheetError> FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const SpreadsheetError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace tuvo::test
