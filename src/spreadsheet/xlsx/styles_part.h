// The styles part, as far as cell text needs it: for each cell format (an
// index into cellXfs, a cell's s attribute) what its number format makes of a
// number, and whether the format counts as a style of the cell's own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/zip/zip_package.h"

namespace tuvo::xlsx {

class CellStyles {
 public:
  CellStyles() = default;
  explicit CellStyles(std::vector<cell_text::NumberFormatKind> kinds) : kinds_(std::move(kinds)) {}

  // What the number format of cell format `xf` makes of a number; a plain
  // number for a format the part does not define.
  cell_text::NumberFormatKind FormatKind(std::uint32_t xf) const {
    return xf < kinds_.size() ? kinds_[xf] : cell_text::NumberFormatKind::kNumber;
  }

  // Whether cell format `xf` is a style of the cell's own, which puts an
  // otherwise empty cell (or a row with row formatting) into the used range.
  // Format 0 is the sheet's default style; every other one was applied.
  static bool IsOwnStyle(std::uint32_t xf) { return xf != 0; }

  std::size_t size() const { return kinds_.size(); }

 private:
  std::vector<cell_text::NumberFormatKind> kinds_;
};

CellStyles ReadStylesPart(const zip::ZipPackage& package, std::string_view part,
                          const zip::PackageLimits& limits);

}  // namespace tuvo::xlsx
