/*
 * Unpacks a gzip file chunk by chunk into one string; a read error drops the partial bytes and
 * yields nothing, while an empty content yields an empty string.
 */
#include "support/gzip_file.h"

#include <zlib.h>

namespace tuvo::testing {

std::optional<std::string> ReadGzipFile(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char chunk[1 << 16];
  int n = 0;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(n));
  const bool failed = n < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace tuvo::testing
