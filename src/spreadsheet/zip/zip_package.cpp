/*
 * Opens a zip archive from a path or from memory, indexes its entries by normalised name and reads
 * single parts within limits. OpenFile and OpenMemory set up a byte reader, then Open checks the
 * archive and loads libzip only if the directory is not plain. OpenPart makes a PartReader, which
 * tries to inflate a small part of a plain archive whole and otherwise streams it through libzip.
 * The package's mutex guards the byte reader and the libzip archive while parts are read. Readers
 * refer back to the package, so it must outlive them.
 */
#include "spreadsheet/zip/zip_package.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "spreadsheet/reading/read_failure.h"
#include "spreadsheet/zip/fast_path_failure.h"
#include "spreadsheet/zip/libzip_calls.h"
#include "spreadsheet/zip/part_inflater.h"
#include "spreadsheet/zip/zip_local_headers.h"

namespace tuvo::zip {
namespace {

// What a libzip failure means for the user, as a failure code and cause.
SpreadsheetFailure CodeForZipError(int zip_code) {
  // A code not listed counts as damage, so a libzip code that means something else needs a case of
  // its own here.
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

// Returns a copy of the text, because the string zip_error_strerror gives belongs to `error` and
// goes when that is finished. Callers therefore build the text before zip_error_fini.
std::string ZipErrorText(zip_error_t* error) {
  const int code = Libzip().zip_error_code_zip(error);
  if (code == ZIP_ER_NOZIP) {
    return "not a complete zip archive (no central directory: the file is truncated or damaged)";
  }
  if (code == ZIP_ER_INCONS) {
    return "the zip archive is inconsistent (damaged directory)";
  }
  return std::string("the zip archive cannot be read: ") + Libzip().zip_error_strerror(error);
}

// Refuses an archive whose directory claims more entries than a workbook
// needs, before libzip reads them (it keeps each entry's record in memory).
void CheckEntryCount(const std::string& file_name, std::uint64_t size, const ReadAt& read) {
  // CountEntries stops at one past the limit, which is enough to tell. It gives 0 when it finds no
  // directory, so such a file passes here and is left to the later steps.
  if (CountEntries(size, read, kMaxZipEntries) > kMaxZipEntries) {
    reading::Fail(SpreadsheetFailure::kTooLarge,
                  file_name + ": the zip archive lists more than " +
                      std::to_string(kMaxZipEntries) +
                      " entries, the most this reader opens (a workbook needs far fewer)");
  }
}

// An empty difference also comes back when the directory cannot be found, so passing this check
// alone does not prove that the headers were compared.
void CheckLocalHeaders(const ZipPackage& package, std::uint64_t size, const ReadAt& read) {
  const std::string difference = CompareLocalHeaders(size, read);
  if (!difference.empty())
    reading::Fail(SpreadsheetFailure::kCorrupt, package.file_name() + ": " + difference);
}

}  // namespace

// Gives the key under which parts are indexed and looked up; both sides have to use it or names
// would not meet. "/xl\Workbook.xml" becomes "xl/workbook.xml". Bytes outside ASCII stay as they
// are, and a name of slashes alone becomes empty.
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
  // Relationship targets may begin with a slash while entry names usually do not, so leading
  // slashes are dropped from both.
  out.erase(0, start);
  return out;
}

// Opens nothing yet: the factories still have to set path_ or memory_, which OpenArchive chooses
// between, and then call Open.
ZipPackage::ZipPackage(std::string file_name, ReadAt read, std::uint64_t size)
    : file_name_(std::move(file_name)), read_(std::move(read)), size_(size) {}

ZipPackage::~ZipPackage() {
  // zip_discard closes the archive without writing. archive_ stays null when no part of a plain
  // archive needed libzip, and then libzip is not loaded just to close it.
  if (archive_ != nullptr) Libzip().zip_discard(archive_);
}

::zip* ZipPackage::OpenArchive() const {
  const LibzipCalls& lz = Libzip();
  // No memory block means that the package came from a path, which libzip opens by itself, apart
  // from this package's own file handle.
  if (memory_ == nullptr) {
    int code = 0;
    ::zip* archive = lz.zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
      zip_error_t error;
      // zip_open reports a bare code, so an error object is built around it to get the text.
      lz.zip_error_init_with_code(&error, code);
      std::string text = ZipErrorText(&error);
      lz.zip_error_fini(&error);
      reading::Fail(CodeForZipError(code), file_name_ + ": " + text);
    }
    return archive;
  }
  zip_error_t error;
  lz.zip_error_init(&error);
  // The 0 tells libzip not to free the block, which stays the property of whoever passed it to
  // OpenMemory.
  zip_source_t* source = lz.zip_source_buffer_create(memory_, size_, 0, &error);
  if (source == nullptr) {
    std::string text = ZipErrorText(&error);
    lz.zip_error_fini(&error);
    reading::Fail(SpreadsheetFailure::kCorrupt, file_name_ + ": " + text);
  }
  ::zip* archive = lz.zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // An archive takes over its source only when it opens; after a failure the source is still
    // ours to free.
    lz.zip_source_free(source);
    // The code is taken before zip_error_fini, since the failure raised below still needs it.
    const int code = lz.zip_error_code_zip(&error);
    std::string text = ZipErrorText(&error);
    lz.zip_error_fini(&error);
    reading::Fail(CodeForZipError(code), file_name_ + ": " + text);
  }
  lz.zip_error_fini(&error);
  return archive;
}

::zip* ZipPackage::Archive() const {
  // Opens the archive on first use, for a plain package whose part has to go through libzip.
  // archive_ changes here, so a caller holds lock_, as the PartReader constructor does.
  if (archive_ == nullptr) archive_ = OpenArchive();
  return archive_;
}

// Null means that libzip has to be asked: for a package without a plain directory, or for an index
// past its entries.
const DirectoryEntry* ZipPackage::PlainEntry(std::uint64_t index) const {
  if (!plain_ || index >= plain_->entries.size()) return nullptr;
  return &plain_->entries[static_cast<std::size_t>(index)];
}

// Takes lock_ itself, so a caller must not hold it already. Open uses read_ directly, which is
// fine because the package has not been handed out yet.
bool ZipPackage::ReadBytes(std::uint64_t offset, void* buffer, std::size_t size) const {
  const std::lock_guard<std::mutex> lock(lock_);
  return read_(offset, buffer, size);
}

void ZipPackage::IndexNames() {
  // The names as libzip gives them, or as the plain directory holds them
  // (printable ASCII, which libzip gives as they are).
  std::vector<const char*> names;
  // In both branches the position in `names` is the entry's index in the archive. The pointers are
  // borrowed from the directory or from libzip and are used only within this method.
  if (plain_) {
    for (const DirectoryEntry& entry : plain_->entries) names.push_back(entry.name.c_str());
  } else {
    const zip_int64_t count = Libzip().zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i)
      names.push_back(Libzip().zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name libzip cannot give is skipped but keeps its place, so the indexes of later entries do
    // not shift.
    if (names[i] == nullptr) continue;
    // Part names are equivalent when they differ only in ASCII case; one
    // name for two entries leaves the part undecided.
    const auto [it, added] = index_.emplace(NormalisePartName(names[i]), i);
    // emplace leaves the first entry in place, so `it` leads to the earlier name. "xl/Sheet1.xml"
    // and "XL\sheet1.xml" collide here, since both normalise to "xl/sheet1.xml".
    if (!added) {
      const char* first = names[static_cast<std::size_t>(it->second)];
      reading::Fail(SpreadsheetFailure::kCorrupt,
                    file_name_ + ": the zip archive holds two entries for one part, \"" +
                        reading::Excerpt(first) + "\" and \"" + reading::Excerpt(names[i]) +
                        "\" (the package is damaged)");
    }
  }
}

namespace {

// The returned function keeps the pointer and copies nothing, so the bytes must stay in place as
// long as it is used.
ReadAt MemoryReadAt(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  return [bytes, size](std::uint64_t offset, void* buffer, std::size_t n) {
    // Compared by subtraction, since offset + n could wrap around. With 12 bytes, offset 10 and n
    // 5, only 2 remain and the read is refused; offset 12 with n 0 passes.
    if (offset > size || n > size - offset) return false;
    if (n > 0) std::memcpy(buffer, bytes + offset, n);  // an empty read may have no buffer
    return true;
  };
}

// A file this small is read whole at once: its directory, its local headers
// and its parts then take no more reads of the file (each a call into the
// system, and under Wine a longer one).
constexpr std::uint64_t kHeldFileBytes = 1u << 20;

}  // namespace

std::shared_ptr<ZipPackage> ZipPackage::OpenFile(const std::string& path, std::string file_name) {
  // The same bytes as libzip reads, for the directory, the entry count and
  // the local headers: small reads here and there, each one call.
  auto file = std::make_unique<platform::InputFile>();
  // A file that cannot be opened keeps size 0. No directory is found in it then, so Open goes on
  // to libzip, whose error tells the user the cause.
  std::uint64_t size = 0;
  if (file->Open(path)) {
    if (const auto status = file->Status()) size = status->size;
  }
  // Holds a bare pointer to the file, so the file has to live as long as this function is in use;
  // the package takes ownership of it below. The loop gathers short reads, and an end or an error
  // before `n` bytes gives false.
  ReadAt read = [input = file.get()](std::uint64_t offset, void* buffer, std::size_t n) {
    auto* bytes = static_cast<char*>(buffer);
    while (n > 0) {
      const std::int64_t got = input->ReadAt(offset, bytes, n);
      if (got <= 0) return false;
      bytes += got;
      offset += static_cast<std::uint64_t>(got);
      n -= static_cast<std::size_t>(got);
    }
    return true;
  };
  std::shared_ptr<ZipPackage> package(new ZipPackage(std::move(file_name), read, size));
  package->path_ = path;
  // A file over the bound, or one of unknown size, is read piece by piece through the open handle.
  if (size > 0 && size <= kHeldFileBytes) {
    // The package's reader will point into this string, so held_ must not be changed or resized
    // once the reader is set.
    std::string& held = package->held_;
    held.resize(static_cast<std::size_t>(size));
    if (read(0, held.data(), held.size())) {
      package->read_ = MemoryReadAt(held.data(), held.size());
      // The handle can close now because read_ has just been replaced by the memory reader; before
      // that, read_ would be left pointing at a closed file.
      file.reset();
    } else {
      // The package's reader is still the one on the file, so a failed read of the whole only
      // loses the shortcut.
      held.clear();
    }
  }
  package->file_ = std::move(file);
  package->Open();
  return package;
}

// Borrows `data` without copying it, for the byte reader and for libzip alike, so the caller keeps
// the block alive and unchanged for the life of the package.
std::shared_ptr<ZipPackage> ZipPackage::OpenMemory(const void* data, std::size_t size,
                                                   std::string file_name) {
  std::shared_ptr<ZipPackage> package(
      new ZipPackage(std::move(file_name), MemoryReadAt(data, size), size));
  package->memory_ = data;
  package->Open();
  return package;
}

// The order matters. The entry count comes first, before either directory reader holds the records
// in memory. IndexNames needs plain_ or archive_ to be set. The local headers come last, so an
// archive that libzip cannot open is reported with libzip's own reason.
void ZipPackage::Open() {
  CheckEntryCount(file_name_, size_, read_);
  plain_ = ReadPlainDirectory(size_, read_);
  if (!plain_) archive_ = OpenArchive();
  IndexNames();
  CheckLocalHeaders(*this, size_, read_);
}

// Gives the entry's index in the archive, which serves both PlainEntry and libzip's calls by
// index.
std::optional<std::uint64_t> ZipPackage::Find(std::string_view part_name) const {
  auto it = index_.find(NormalisePartName(part_name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

// The size is the directory's claim, not a measured one. 0 may mean an empty part, a missing one
// or a size libzip does not know, so it does not tell whether the part exists.
std::uint64_t ZipPackage::PartSize(std::string_view part_name) const {
  const auto index = Find(part_name);
  if (!index) return 0;
  if (const DirectoryEntry* entry = PlainEntry(*index)) return entry->size;
  const std::lock_guard<std::mutex> lock(lock_);
  zip_stat_t stat;
  Libzip().zip_stat_init(&stat);
  if (Libzip().zip_stat_index(archive_, *index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
    return 0;
  return stat.size;
}

// A missing part is raised as damage, so a caller for whom the part is optional asks Find first.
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

// Collects the part until Read returns 0. The limits are enforced inside the reader, which raises
// before the string can grow past them.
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
  // ReadWhole takes the package's lock in the calls it makes, so it has to run before the lock
  // below. When it succeeds, file_ stays null and libzip is not touched.
  if (package.PlainEntry(index) != nullptr && ReadWhole()) return;
  const std::lock_guard<std::mutex> lock(package.lock_);
  ::zip* archive = package.Archive();
  zip_stat_t stat;
  Libzip().zip_stat_init(&stat);
  if (Libzip().zip_stat_index(archive, index, 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_COMP_SIZE) != 0) {
    // Kept for the ratio check in Read, which compares the bytes produced with this figure.
    stored_size_ = stat.comp_size;
  }
  // With no flags libzip inflates the part itself and checks its checksum at the end, unlike the
  // raw stream PartInflater asks for.
  file_ = Libzip().zip_fopen_index(archive, index, 0);
  if (file_ == nullptr) {
    zip_error_t* error = Libzip().zip_get_error(archive);
    const int code = Libzip().zip_error_code_zip(error);
    std::string cause;
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP) {
      cause = "the part is encrypted";
    } else if (code == ZIP_ER_COMPNOTSUPP) {
      cause = "the part is stored with a compression method this reader does not know";
    } else {
      cause = std::string("the part cannot be opened: ") + Libzip().zip_error_strerror(error);
    }
    reading::Fail(CodeForZipError(code), where_ + cause);
  }
}

// Returns false to send the part to libzip, whether it is too large, not deflated or failed a
// check on the way. No failure is reported from here, since libzip will meet the same bytes and
// describe the cause.
bool PartReader::ReadWhole() {
  // Bytes that libzip, reading the same part, would hand out all the same
  // and then end without a failure: deflated data that inflates to exactly
  // the size and checksum the directory gives (PartInflater checks both).
  // Of a part no larger than this only, which is held in memory meanwhile.
  constexpr std::uint64_t kLargestWholePart = 16u << 20;
  if (package_.PartSize(part_name_) > kLargestWholePart) return false;
  const auto inflate_whole = [this] {
    auto inflater = PartInflater::Open(package_, part_name_, limits_);
    if (!inflater) return false;
    // Sized from the directory's figure, which the test above bounds at 16 MiB and Open has
    // already held against the limits.
    whole_.resize(static_cast<std::size_t>(inflater->size()));
    for (std::size_t filled = 0; filled < whole_.size();) {
      const std::size_t n = inflater->Read(whole_.data() + filled, whole_.size() - filled);
      if (n == 0) return false;
      filled += n;
    }
    // The end: the inflater checks the size and the checksum there.
    char beyond;
    // Filling the buffer does not yet prove the end: after the last of 5 bytes the closing block
    // may still be unread. Asking for one more byte drives the inflater to its final checks. An
    // empty part skips the loop and rests on this read alone.
    return inflater->Read(&beyond, 1) == 0;
  };
  try {
    read_whole_ = inflate_whole();
  } catch (const FastPathFailure&) {
    read_whole_ = false;
  }
  // Swapping with an empty string gives the memory back, which clear() need not do.
  if (!read_whole_) std::string().swap(whole_);  // libzip reads the part instead
  return read_whole_;
}

PartReader::~PartReader() {
  // file_ is null for a part read whole, which has nothing to close.
  if (file_ == nullptr) return;
  const std::lock_guard<std::mutex> lock(package_.lock_);
  Libzip().zip_fclose(file_);
}

const std::string& PartReader::file_name() const { return package_.file_name(); }

// Called after a negative zip_fread, so file_ is set and carries the error. It does not return,
// because reading::Fail raises.
void PartReader::FailRead() {
  zip_error_t* error = Libzip().zip_file_get_error(file_);
  const int code = Libzip().zip_error_code_zip(error);
  std::string cause;
  if (code == ZIP_ER_CRC) {
    cause = "the inflated data fails its checksum (the archive is damaged)";
  } else if (code == ZIP_ER_EOF) {
    cause = "the archive ends inside the part (the file is truncated)";
  } else if (code == ZIP_ER_ZLIB || code == ZIP_ER_COMPRESSED_DATA) {
    cause = "the compressed data is damaged";
  } else {
    cause = std::string("the part cannot be read: ") + Libzip().zip_error_strerror(error);
  }
  // Only a failed read of the file itself counts as not being able to open it; the other causes
  // lie in the archive's data and are reported as damage.
  reading::Fail(
      code == ZIP_ER_READ ? SpreadsheetFailure::kCannotOpen : SpreadsheetFailure::kCorrupt,
      where_ + cause);
}

std::size_t PartReader::Read(char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  if (read_whole_) {
    // Within the limits: the inflater opened the part only if it was.
    const std::size_t n =
        std::min<std::size_t>(capacity, whole_.size() - static_cast<std::size_t>(produced_));
    // produced_ doubles as the position in whole_. Once it reaches the size, `n` is 0 and the
    // reader reports the end.
    if (n > 0) std::memcpy(buffer, whole_.data() + produced_, n);
    produced_ += n;
    return n;
  }
  zip_int64_t n;
  {
    const std::lock_guard<std::mutex> lock(package_.lock_);
    n = Libzip().zip_fread(file_, buffer, capacity);
  }
  // Has to come before the cast below, which would turn -1 into a huge unsigned count.
  if (n < 0) FailRead();
  produced_ += static_cast<std::uint64_t>(n);
  // Checked after each read, so a part that inflates without end is stopped within one buffer of
  // the limit, whatever size the directory claims.
  if (produced_ > limits_.max_bytes) {
    reading::Fail(SpreadsheetFailure::kTooLarge, where_ + "the part inflates to more than " +
                                                     std::to_string(limits_.max_bytes) +
                                                     " bytes, the limit for such a part");
  }
  // Small parts are spared until ratio_check_after, since short repetitive XML compresses very
  // well. Beyond it, with a ratio of 100 and 10 stored bytes, 1,099 bytes pass and 1,100 are
  // refused.
  if (produced_ > limits_.ratio_check_after && produced_ / limits_.max_ratio > stored_size_) {
    reading::Fail(SpreadsheetFailure::kTooLarge,
                  where_ + "the part inflates to more than " + std::to_string(limits_.max_ratio) +
                      " times its stored size of " + std::to_string(stored_size_) +
                      " bytes (a zip bomb?)");
  }
  return static_cast<std::size_t>(n);
}

}  // namespace tuvo::zip
