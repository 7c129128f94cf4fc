// Helpers shared by the .xls reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"
#include "spreadsheet/xls/text_encoding.h"
#include "support/scratch_dir.h"

namespace tuvo::testing {

inline std::string FixturePath(const std::string& name) {
  return std::string(TUVO_XLS_FIXTURES) + "/" + name;
}

// The whole content of `path` as bytes (empty when it cannot be read).
inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = ReadWholeFile(path).value_or(std::string());
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The text of a cell as UTF-8.
inline std::string CellText(Worksheet& sheet, int row, int column) {
  std::u16string text;
  sheet.ReadCellText(row, column, text);
  return xls::Utf8(text);
}

// Runs `call`, which must raise SpreadsheetError with `code` and a
// description holding every one of `parts`; returns the description.
inline std::string ExpectFailure(const std::function<void()>& call, SpreadsheetFailure code,
                                 const std::vector<std::string>& parts) {
  try {
    call();
  } catch (const SpreadsheetError& e) {
    EXPECT_EQ(static_cast<int>(e.code()), static_cast<int>(code)) << e.description();
    for (const auto& part : parts)
      EXPECT_NE(e.description().find(part), std::string::npos) << e.description();
    return e.description();
  }
  ADD_FAILURE() << "no SpreadsheetError";
  return {};
}

}  // namespace tuvo::testing
