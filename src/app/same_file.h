// Whether two paths name the same file, so that the output of a conversion
// never overwrites its own workbook.
#pragma once

#include <QString>

namespace tuvo::app {

// True when both paths lead to one file: equal once made absolute and clean,
// or, for a file that exists, reached through a symbolic or hard link.
bool IsSameFile(const QString& a, const QString& b);

}  // namespace tuvo::app
