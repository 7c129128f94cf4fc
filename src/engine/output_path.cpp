/*
 * Builds the suggested path with one backward search for "." and a cut there.
 */
#include "engine/output_path.h"

namespace tuvo {

std::optional<std::string> DeriveOutputPath(const std::string& workbook_path) {
  const std::size_t dot = workbook_path.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return workbook_path.substr(0, dot) + ".xml";
}

}  // namespace tuvo
