// The file of a workbook libxlsxwriter writes. The library opens its file
// through the C library's narrow calls (the ANSI code page on Windows, not
// UTF-8), so it writes into a scratch file of an ASCII name in the folder for
// temporary files, whose bytes then replace the target in one step
// (platform/replacement_file.h): any path a clerk chooses takes the
// workbook, a failure leaves no file behind and an existing one as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tuvo::writing {

// What writes the workbook at `library_path`: libxlsxwriter's description of
// a failure, or nothing.
using WorkbookWriter = std::function<std::optional<std::string>(const std::string& library_path)>;

// Writes the workbook `write` makes to `path`. The target is opened first: a
// path that cannot take a file (read-only, held open, a device name) raises
// platform::FileError before anything is written. Returns the description
// of a failure of the writer, or nothing.
std::optional<std::string> WriteWorkbookFile(const std::string& path, const WorkbookWriter& write);

}  // namespace tuvo::writing
