// Fuzz target: the zip reader's own reading of a plain archive's directory
// (zip/zip_directory.h) against libzip's. Whatever it takes as plain,
// libzip must open, and list the same entries of, in the same order: names,
// sizes, checksums, methods and encryption. A difference aborts.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "spreadsheet/zip/zip_directory.h"

namespace {

[[noreturn]] void Differ(const char* what, std::size_t entry) {
  std::fprintf(stderr, "zip_directory: libzip differs at entry %zu: %s\n", entry, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = [data, size](std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size || n > size - offset) return false;
    if (n > 0) std::memcpy(buffer, data + offset, n);
    return true;
  };
  const auto plain = tuvo::zip::ReadPlainDirectory(size, read);
  if (!plain) return 0;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    if (source != nullptr) zip_source_free(source);
    Differ("libzip does not open the archive", 0);
  }
  if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(plain->entries.size()))
    Differ("the number of entries", 0);
  for (std::size_t i = 0; i < plain->entries.size(); ++i) {
    const tuvo::zip::DirectoryEntry& entry = plain->entries[i];
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, i, 0, &stat) != 0) Differ("no record", i);
    if (stat.name == nullptr || entry.name != stat.name) Differ("the name", i);
    if (stat.size != entry.size || stat.comp_size != entry.stored_size) Differ("the sizes", i);
    if (stat.crc != entry.crc || stat.comp_method != entry.method) Differ("checksum or method", i);
    if ((stat.encryption_method != ZIP_EM_NONE) != entry.encrypted()) Differ("the encryption", i);
  }
  zip_discard(archive);
  return 0;
}
