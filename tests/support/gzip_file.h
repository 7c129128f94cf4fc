// Fixtures kept gzip-compressed (a writer's 29 MB of empty rows is 90 KB so):
// unpacked with zlib, on Linux and Windows alike.
#pragma once

#include <optional>
#include <string>

namespace tuvo::testing {

// The unpacked content of the gzip file at `path`, or nothing when it cannot
// be read.
std::optional<std::string> ReadGzipFile(const std::string& path);

}  // namespace tuvo::testing
