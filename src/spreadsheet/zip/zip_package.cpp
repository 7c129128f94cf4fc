#include "spreadsheet/zip/zip_package.h"

#include <zip.h>

#include <cstring>
#include <utility>

#include "platform/files.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/zip/zip_local_headers.h"

namespace tuvo::zip {
namespace {

// What a libzip failure means for the user, as a failure code and cause.
SpreadsheetFailure CodeForZipError(int zip_code) {
  switch (zip_code) {
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
      return SpreadsheetFailure::kCannotOpen;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return SpreadsheetFailure::kEncrypted;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_MULTIDISK:
      return SpreadsheetFailure::kUnsupported;
    case ZIP_ER_MEMORY:
      return SpreadsheetFailure::kTooLarge;
    default:
      return SpreadsheetFailure::kCorrupt;
  }
}

std::string ZipErrorText(zip_error_t* error) {
  const int code = zip_error_code_zip(error);
  if (code == ZIP_ER_NOZIP) {
    return "not a complete zip archive (no central directory: the file is truncated or damaged)";
  }
  if (code == ZIP_ER_INCONS) {
    return "the zip archive is inconsistent (damaged directory)";
  }
  return std::string("the zip archive cannot be read: ") + zip_error_strerror(error);
}

// Refuses an archive whose directory claims more entries than a workbook
// needs, before libzip reads them (it keeps each entry's record in memory).
void CheckEntryCount(const std::string& file_name, std::uint64_t size, const ReadAt& read) {
  if (CountEntries(size, read, kMaxZipEntries) > kMaxZipEntries) {
    reading::Fail(SpreadsheetFailure::kTooLarge,
                  file_name + ": the zip archive lists more than " +
                      std::to_string(kMaxZipEntries) +
                      " entries, the most this reader opens (a workbook needs far fewer)");
  }
}

void CheckLocalHeaders(const ZipPackage& package, std::uint64_t size, const ReadAt& read) {
  const std::string difference = CompareLocalHeaders(size, read);
  if (!difference.empty())
    reading::Fail(SpreadsheetFailure::kCorrupt, package.file_name() + ": " + difference);
}

}  // namespace

std::string NormalisePartName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
  }
  std::size_t start = 0;
  while (start < out.size() && out[start] == '/') ++start;
  out.erase(0, start);
  return out;
}

ZipPackage::ZipPackage(::zip* archive, std::string file_name)
    : archive_(archive), file_name_(std::move(file_name)) {}

ZipPackage::~ZipPackage() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::shared_ptr<ZipPackage> ZipPackage::Adopt(::zip* archive, std::string file_name) {
  std::shared_ptr<ZipPackage> package(new ZipPackage(archive, std::move(file_name)));
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    // Part names are equivalent when they differ only in ASCII case; one
    // name for two entries leaves the part undecided.
    const auto [it, added] =
        package->index_.emplace(NormalisePartName(name), static_cast<std::uint64_t>(i));
    if (!added) {
      const char* first = zip_get_name(archive, it->second, 0);
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    package->file_name_ + ": the zip archive holds two entries for one part, \"" +
                        reading::Excerpt(first != nullptr ? first : "") + "\" and \"" +
                        reading::Excerpt(name) + "\" (the package is damaged)");
    }
  }
  return package;
}

std::shared_ptr<ZipPackage> ZipPackage::OpenFile(const std::string& path, std::string file_name) {
  // The same bytes as libzip reads, for the entry count and the local
  // headers: small reads here and there, each one call.
  platform::InputFile file;
  std::uint64_t size = 0;
  if (file.Open(path)) {
    if (const auto status = file.Status()) size = status->size;
  }
  const ReadAt read = [&file](std::uint64_t offset, void* buffer, std::size_t n) {
    auto* bytes = static_cast<char*>(buffer);
    while (n > 0) {
      const std::int64_t got = file.ReadAt(offset, bytes, n);
      if (got <= 0) return false;
      bytes += got;
      offset += static_cast<std::uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
    return true;
  };
  CheckEntryCount(file_name, size, read);
  int code = 0;
  ::zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    reading::Fail(CodeForZipError(code), file_name + ": " + text);
  }
  auto package = Adopt(archive, std::move(file_name));
  CheckLocalHeaders(*package, size, read);
  return package;
}

std::shared_ptr<ZipPackage> ZipPackage::OpenMemory(const void* data, std::size_t size,
                                                   std::string file_name) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  const ReadAt read = [bytes, size](std::uint64_t offset, void* buffer, std::size_t n) {
    if (offset > size || n > size - offset) return false;
    if (n > 0) std::memcpy(buffer, bytes + offset, n);  // an empty read may have no buffer
    return true;
  };
  CheckEntryCount(file_name, size, read);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (source == nullptr) {
    std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    reading::Fail(SpreadsheetFailure::kCorrupt, file_name + ": " + text);
  }
  ::zip* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    zip_source_free(source);
    const int code = zip_error_code_zip(&error);
    std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    reading::Fail(CodeForZipError(code), file_name + ": " + text);
  }
  zip_error_fini(&error);
  auto package = Adopt(archive, std::move(file_name));
  CheckLocalHeaders(*package, size, read);
  return package;
}

std::optional<std::uint64_t> ZipPackage::Find(std::string_view part_name) const {
  auto it = index_.find(NormalisePartName(part_name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::uint64_t ZipPackage::PartSize(std::string_view part_name) const {
  const auto index = Find(part_name);
  if (!index) return 0;
  const std::lock_guard<std::mutex> lock(lock_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, *index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
    return 0;
  return stat.size;
}

std::unique_ptr<PartReader> ZipPackage::OpenPart(std::string_view part_name,
                                                 const InflateLimits& limits) const {
  auto index = Find(part_name);
  if (!index) {
    reading::Fail(SpreadsheetFailure::kCorrupt, file_name_ + ": the package has no part " +
                                                    std::string(part_name) +
                                                    ", which its relationships name");
  }
  return std::make_unique<PartReader>(*this, *index, std::string(part_name), limits);
}

std::string ZipPackage::ReadPart(std::string_view part_name, const InflateLimits& limits) const {
  auto reader = OpenPart(part_name, limits);
  std::string data;
  char buffer[16384];
  for (;;) {
    const std::size_t n = reader->Read(buffer, sizeof buffer);
    if (n == 0) break;
    data.append(buffer, n);
  }
  return data;
}

PartReader::PartReader(const ZipPackage& package, std::uint64_t index, std::string part_name,
                       const InflateLimits& limits)
    : package_(package),
      part_name_(std::move(part_name)),
      where_(reading::PartPrefix(package.file_name(), part_name_)),
      limits_(limits) {
  const std::lock_guard<std::mutex> lock(package.lock_);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(package.archive_, index, 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_COMP_SIZE) != 0) {
    stored_size_ = stat.comp_size;
  }
  file_ = zip_fopen_index(package.archive_, index, 0);
  if (file_ == nullptr) {
    zip_error_t* error = zip_get_error(package.archive_);
    const int code = zip_error_code_zip(error);
    std::string cause;
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      cause = "the part is encrypted";
    } else if (code == ZIP_ER_COMPNOTSUPP) {
      cause = "the part is stored with a compression method this reader does not know";
    } else {
      cause = std::string("the part cannot be opened: ") + zip_error_strerror(error);
    }
    reading::Fail(CodeForZipError(code), where_ + cause);
  }
}

PartReader::~PartReader() {
  if (file_ == nullptr) return;
  const std::lock_guard<std::mutex> lock(package_.lock_);
  zip_fclose(file_);
}

const std::string& PartReader::file_name() const { return package_.file_name(); }

void PartReader::FailRead() {
  zip_error_t* error = zip_file_get_error(file_);
  const int code = zip_error_code_zip(error);
  std::string cause;
  if (code == ZIP_ER_CRC) {
    cause = "the inflated data fails its checksum (the archive is damaged)";
  } else if (code == ZIP_ER_EOF) {
    cause = "the archive ends inside the part (the file is truncated)";
  } else if (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA) {
    cause = "the compressed data is damaged";
  } else {
    cause = std::string("the part cannot be read: ") + zip_error_strerror(error);
  }
  reading::Fail(
      code == ZIP_ER_READ ? SpreadsheetFailure::kCannotOpen : SpreadsheetFailure::kCorrupt,
      where_ + cause);
}

std::size_t PartReader::Read(char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  zip_int64_t n;
  {
    const std::lock_guard<std::mutex> lock(package_.lock_);
    n = zip_fread(file_, buffer, capacity);
  }
  if (n < 0) FailRead();
  produced_ += static_cast<std::uint64_t>(n);
  if (produced_ > limits_.max_bytes) {
    reading::Fail(SpreadsheetFailure::kTooLarge, where_ + "the part inflates to more than " +
                                                     std::to_string(limits_.max_bytes) +
                                                     " bytes, the limit for such a part");
  }
  if (produced_ > limits_.ratio_check_after && produced_ / limits_.max_ratio > stored_size_) {
    reading::Fail(SpreadsheetFailure::kTooLarge,
                  where_ + "the part inflates to more than " + std::to_string(limits_.max_ratio) +
                      " times its stored size of " + std::to_string(stored_size_) +
                      " bytes (a zip bomb?)");
  }
  return static_cast<std::size_t>(n);
}

}  // namespace tuvo::zip
