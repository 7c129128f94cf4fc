// Bounds both workbook readers hold a workbook to, so that what a file merely
// claims (a count of sheets) never decides how much memory a run takes.
#pragma once

#include <cstddef>

namespace tuvo {

// The most sheets a workbook may list. The .xls format numbers the active
// tab in 16 bits, so no later sheet could ever be the one read.
inline constexpr std::size_t kMaxSheets = 65536;

}  // namespace tuvo
