/*
 * Reads files and keeps scratch data through plain POSIX descriptors. Both classes hold theirs in
 * fd_, with -1 for closed, and turn errno into a SystemError when a call fails. Reads and scratch
 * writes start again when a signal interrupts them. Reads at an offset share one pread helper,
 * which leaves the file position alone, while scratch data is appended at the size counted so far.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace tuvo::platform {
namespace {

SystemError ErrorOf(int error) {
  SystemError result;
  result.text = std::strerror(error);
  // ENOTDIR comes from a path that runs through something other than a folder, such as a.txt/b, so
  // it counts as missing too.
  if (error == ENOENT || error == ENOTDIR) result.kind = SystemError::Kind::kMissing;
  if (error == EACCES || error == EPERM) result.kind = SystemError::Kind::kNoPermission;
  return result;
}

FileStatus FromStat(const struct stat& s) {
  FileStatus status;
  status.folder = S_ISDIR(s.st_mode);
  status.regular = S_ISREG(s.st_mode);
  status.size = static_cast<std::uint64_t>(s.st_size);
  status.id = {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino)};
  return status;
}

// pread until it is not interrupted: the count read, 0 at the end, -1 on
// failure with `error` set.
std::int64_t ReadAtOffset(int fd, std::uint64_t offset, void* data, std::size_t size,
                          SystemError& error) {
  while (true) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    // A count below size is passed on as it is; a caller that needs the full amount has to ask
    // again.
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error = ErrorOf(errno);
    return -1;
  }
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path, SystemError* error) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) {
    if (error != nullptr) *error = ErrorOf(errno);
    return std::nullopt;
  }
  return FromStat(s);
}

bool InputFile::Open(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) error_ = ErrorOf(errno);
  return fd_ >= 0;
}

void InputFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<FileStatus> InputFile::Status() {
  struct stat s {};
  // Asks the open descriptor, not the path, so the answer is about the opened file even if the
  // path has been renamed or replaced since.
  if (::fstat(fd_, &s) != 0) {
    error_ = ErrorOf(errno);
    return std::nullopt;
  }
  return FromStat(s);
}

std::int64_t InputFile::Read(void* data, std::size_t size) {
  while (true) {
    const ssize_t n = ::read(fd_, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = ErrorOf(errno);
    return -1;
  }
}

std::int64_t InputFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return ReadAtOffset(fd_, offset, data, size, error_);
}

bool ScratchFile::Create() {
  Close();
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Not every file system supports O_TMPFILE. mkostemp then replaces the X characters in path
    // itself, so path holds the real name for unlink; the open descriptor keeps the data reachable
    // after the name is gone.
    std::string path = folder + "/tuvo-scratch-XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error_ = ErrorOf(errno);
      return false;
    }
    ::unlink(path.c_str());
  }
  size_ = 0;
  return true;
}

bool ScratchFile::is_open() const { return fd_ >= 0; }

void ScratchFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool ScratchFile::Append(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // pwrite may store only part: of 10 bytes with 6 written, the next round writes 4 at a size_
    // that is 6 higher. After a failure size_ still counts the bytes already stored.
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(size_));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = ErrorOf(errno);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

std::int64_t ScratchFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return ReadAtOffset(fd_, offset, data, size, error_);
}

// Changes no member: the offset goes to pread and the cause to the caller's error, so parallel
// reads do not disturb each other.
std::int64_t ScratchFile::ReadAt(std::uint64_t offset, void* data, std::size_t size,
                                 SystemError& error) const {
  return ReadAtOffset(fd_, offset, data, size, error);
}

}  // namespace tuvo::platform
