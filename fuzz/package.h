// A zip package made in memory with libzip for the fuzz targets: named parts
// stored as they are given.
#pragma once

#include <zip.h>

#include <map>
#include <string>

namespace tuvo::fuzz {

// The bytes of a zip holding `parts` (name -> content), or empty on failure.
inline std::string MakePackage(const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) return {};
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  std::string bytes;
  if (archive != nullptr) {
    for (const auto& [name, content] : parts) {
      zip_source_t* part = zip_source_buffer(archive, content.data(), content.size(), 0);
      const zip_int64_t index = zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(part);
        continue;
      }
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) == 0 && zip_source_open(buffer) == 0) {
      char chunk[65536];
      for (zip_int64_t n; (n = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(n));
      }
      zip_source_close(buffer);
    } else {
      zip_discard(archive);
    }
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace tuvo::fuzz
