// The read-me of the Windows download (src/win/README.txt.in) describes the
// templates and formats in words of its own; it names every one of the rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/invoice_kind.h"
#include "engine/utf8.h"
#include "spreadsheet/workbook_formats.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {
namespace {

// Whether `text` holds `name` as a whole word: not followed by a letter
// (".xls" is not named by ".xlsx").
bool Names(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const char next = end < text.size() ? text[end] : ' ';
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) return true;
  }
  return false;
}

TEST(ReadMe, NamesEveryTemplateAndEveryFormat) {
  const std::string readme = ReadWholeFile(TUVO_WIN_README).value();
  for (const TemplateLayout* layout : Layouts()) {
    EXPECT_TRUE(Names(readme, ToUtf8(layout->title))) << ToUtf8(layout->title);
  }
  for (const WorkbookFormat& format : WorkbookFormats()) {
    for (const std::string_view extension : format.extensions) {
      EXPECT_TRUE(Names(readme, extension)) << format.name << " " << extension;
    }
  }
  EXPECT_FALSE(Names("a .xlsx file", ".xls"));
}

}  // namespace
}  // namespace tuvo::testing
