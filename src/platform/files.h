// Files by path, the same on Linux and Windows: paths are UTF-8 (on Windows
// turned into UTF-16 for the system, so that any file name opens whatever the
// ANSI code page), files are read as bytes (never in text mode), sizes and
// offsets are 64-bit. A failed call leaves its cause for the caller's message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tuvo::platform {

// A UTF-8 path as std::filesystem takes it, and back: a path made from a
// plain std::string is read in the ANSI code page on Windows.
inline std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Why a call failed: the system's own description (English, as strerror gives
// it on Linux) and, where messages tell them apart, what it comes to.
struct SystemError {
  enum class Kind { kOther, kMissing, kNoPermission };
  Kind kind = Kind::kOther;
  std::string text;
};

// What tells one file from every other: two paths name the same file exactly
// when their identities are equal (device and inode on Linux, volume serial
// number and file index on Windows).
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

struct FileStatus {
  bool folder = false;
  bool regular = false;  // a plain file (not a folder, device or pipe)
  std::uint64_t size = 0;
  FileId id;
};

// What `path` names, links followed. Empty when it cannot be told; `error`
// then receives the cause ("No such file or directory").
std::optional<FileStatus> StatusOf(const std::string& path, SystemError* error = nullptr);

// A file opened for reading.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path`; false on failure, error() tells why.
  bool Open(const std::string& path);
  void Close() noexcept;
  // The file's status; empty on failure, error() tells why.
  std::optional<FileStatus> Status();
  // Reads up to `size` bytes from the file's position into `data`: the count
  // read, 0 at the end, -1 on failure (error() tells why).
  std::int64_t Read(void* data, std::size_t size);
  // Reads up to `size` bytes at `offset`, leaving the file's position alone
  // on Linux: the count read, 0 at the end, -1 on failure.
  std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size);
  const SystemError& error() const { return error_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // HANDLE
#else
  int fd_ = -1;
#endif
  SystemError error_;
};

// A file for the program's own scratch data, without a name anyone could
// open: created in the folder for temporary files (TMPDIR, else /tmp; on
// Windows %TMP%) and gone when it is closed or the program ends, however it
// ends on Linux (O_TMPFILE, or a name removed at once), on Windows when the
// program ends (delete on close).
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() { Close(); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool Create();
  bool is_open() const;
  void Close() noexcept;
  // Appends `size` bytes at the end; false on failure.
  bool Append(const void* data, std::size_t size);
  // Reads up to `size` bytes at `offset`: the count read, 0 at the end, -1 on failure.
  std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size);
  // The same with the failure in `error`: several threads may read at once.
  std::int64_t ReadAt(std::uint64_t offset, void* data, std::size_t size, SystemError& error) const;
  std::uint64_t size() const { return size_; }
  const SystemError& error() const { return error_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // HANDLE
#else
  int fd_ = -1;
#endif
  std::uint64_t size_ = 0;
  SystemError error_;
};

}  // namespace tuvo::platform
