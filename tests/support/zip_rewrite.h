// Damaged or unusual copies of a real workbook: one part of a zip written by a
// real writer is read, changed and written back with libzip.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tuvo::testing {

// The content of `part` in the zip at `path`; throws when it is missing.
std::string ReadZipPart(const std::string& path, const std::string& part);

// Replaces the content of `part` (adding it when missing) with `content`,
// deflated, or stored as it is when `compress` is false.
void WriteZipPart(const std::string& path, const std::string& part, std::string_view content,
                  bool compress = true);

// Replaces `part` with what `change` makes of its content.
void RewriteZipPart(const std::string& path, const std::string& part,
                    const std::function<std::string(std::string)>& change);

// Replaces the first occurrence of `from` in `part` with `to`; throws when
// `from` does not occur.
void ReplaceInZipPart(const std::string& path, const std::string& part, std::string_view from,
                      std::string_view to);

// Removes `part` from the zip.
void RemoveZipPart(const std::string& path, const std::string& part);

// Gives `part` the name `new_name`.
void RenameZipPart(const std::string& path, const std::string& part, const std::string& new_name);

// Writes settings.xml into the OpenDocument package at `path`, naming `table`
// the active table as LibreOffice does when it saves from a window (a
// conversion without one names none).
void WriteOdsActiveTable(const std::string& path, const std::string& table);

}  // namespace tuvo::testing
