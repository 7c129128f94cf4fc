/*
 * Builds the wording that workbook readers put into their failures and raises them as
 * SpreadsheetError. The place functions stack up: the file and sheet text is extended with a cell
 * or a part, and the prefix forms close it with ": " so that the cause can follow directly. Names
 * go in as given, without escaping or shortening; Excerpt is there for longer text.
 */
#include "spreadsheet/reading/read_failure.h"

#include <cmath>
#include <utility>

#include "engine/cell_name.h"

namespace tuvo::reading {

void Fail(SpreadsheetFailure code, std::string description, FileFinding finding,
          std::string found) {
  throw SpreadsheetError(code, std::move(description), finding, std::move(found));
}

// NaN is tested before the sign because NaN < 0 is false, so it would otherwise be reported as
// "infinity". The ": " is added here, so a CellPrefix result would double it.
void FailUnlessFinite(double value, std::string_view cell_place) {
  if (std::isfinite(value)) return;
  Fail(SpreadsheetFailure::kCorrupt, std::string(cell_place) + ": the stored number " +
                                         (std::isnan(value) ? "NaN"
                                          : value < 0       ? "-infinity"
                                                            : "infinity") +
                                         " is not a number a cell can hold");
}

std::string SheetPlace(std::string_view file, std::string_view sheet) {
  std::string s(file);
  s += ": sheet \"";
  s += sheet;
  s += '"';
  return s;
}

std::string CellPlace(std::string_view sheet_place, std::int32_t row, std::int32_t column) {
  std::string s(sheet_place);
  s += ", cell ";
  s += CellName(row, column);
  return s;
}

std::string PartPrefix(std::string_view file, std::string_view part) {
  std::string s(file);
  s += ": part ";
  s += part;
  s += ": ";
  return s;
}

std::string SheetPrefix(std::string_view file, std::string_view sheet) {
  return SheetPlace(file, sheet) + ": ";
}

std::string SheetPartPrefix(std::string_view file, std::string_view sheet, std::string_view part) {
  std::string s = SheetPlace(file, sheet);
  s += ", part ";
  s += part;
  s += ": ";
  return s;
}

std::string CellPrefix(std::string_view file, std::string_view sheet, std::int32_t row,
                       std::int32_t column) {
  return CellPlace(SheetPlace(file, sheet), row, column) + ": ";
}

// The limit counts bytes, not characters, and the three dots come on top, so a result has at most
// 43 bytes.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t kMax = 40;
  if (text.size() <= kMax) return std::string(text);
  // text[cut] is the first byte left out, and it exists because the text is longer than 40. If a
  // three-byte character starts at offset 39, byte 40 is a continuation byte, so cut steps back to
  // 39 and the whole character is dropped.
  std::size_t cut = kMax;
  // Do not cut a UTF-8 sequence in two.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

}  // namespace tuvo::reading
