#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string_view>

#include "platform/replacement_file.h"

namespace tuvo::platform {
namespace {

FileProblem ProblemOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return FileProblem::kFolderMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileProblem::kNoPermission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileProblem::kNoSpace;
    case EISDIR:
      return FileProblem::kIsFolder;
    default:
      return FileProblem::kOther;
  }
}

[[noreturn]] void Fail(std::string_view action, const std::string& path, int error) {
  throw FileError(ProblemOf(error), "cannot " + std::string(action) + " the output file '" + path +
                                        "': " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `path` with symbolic links in its last component followed, so that the file
// a link points to is the one replaced (the link itself stays).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    const std::string link(target, static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

// A hidden name beside `target` that no file has yet: ".NAME.XXXXXX.tmp".
std::string HiddenName(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return FolderOf(target) + "/." + NameOf(target) + "." + suffix + ".tmp";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void WriteAll(int fd, const char* data, std::size_t size, std::int64_t offset,
              const std::string& path) {
  while (size > 0) {
    const ssize_t written =
        offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write", path, errno);
    }
    if (written == 0) Fail("write", path, ENOSPC);
    data += written;
    size -= static_cast<std::size_t>(written);
    if (offset >= 0) offset += written;
  }
}

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::is_open() const { return fd_ >= 0; }

void ReplacementFile::Create(const std::string& target, const std::string& workbook) {
  Discard();
  target_ = FollowLinks(target);
  temp_name_.clear();
  in_place_ = false;
  has_mode_ = false;

  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists) {
    struct stat book {};
    if (S_ISDIR(existing.st_mode)) {
      throw FileError(FileProblem::kIsFolder, "the output file '" + target + "' is a folder");
    }
    if (::stat(workbook.c_str(), &book) == 0 && SameFile(existing, book)) {
      throw FileError(FileProblem::kIsWorkbook, "the output file '" + target +
                                                    "' is the workbook being converted ('" +
                                                    workbook + "'); it was left as it was");
    }
    if (!S_ISREG(existing.st_mode)) {
      // A device or a pipe is written through. A pipe nobody reads would
      // block the open: opening without waiting refuses it instead.
      const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        if (error == ENXIO) {
          throw FileError(FileProblem::kNoReader, "cannot open the output file '" + target +
                                                      "': it is a pipe that nobody reads");
        }
        Fail("open", target, error);
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      fd_ = fd;
      in_place_ = true;
      return;
    }
    has_mode_ = true;
    mode_ = existing.st_mode & 07777;
  }

  const std::string folder = FolderOf(target_);
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
    // No unnamed files on this file system: a hidden name from the start.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = HiddenName(target_);
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = fd < 0 ? errno : 0;
      if (fd >= 0) {
        temp_name_ = std::move(name);
        break;
      }
      if (error != EEXIST) break;
    }
  }
  if (fd >= 0) {
    fd_ = fd;
    return;
  }
  // The folder takes no new file. A writable existing file is written in place.
  if (exists && ProblemOf(error) == FileProblem::kNoPermission) {
    const int in_place = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (in_place >= 0) {
      if (::ftruncate(in_place, 0) != 0) {
        const int truncate_error = errno;
        ::close(in_place);
        Fail("truncate", target, truncate_error);
      }
      fd_ = in_place;
      in_place_ = true;
      has_mode_ = false;
      return;
    }
  }
  if (!exists && error == ENOENT) {
    throw FileError(FileProblem::kFolderMissing, "cannot create the output file '" + target +
                                                     "': its folder '" + folder +
                                                     "' does not exist");
  }
  Fail("create", target, error);
}

void ReplacementFile::Write(const char* data, std::size_t size) {
  WriteAll(fd_, data, size, -1, target_);
}

void ReplacementFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  WriteAll(fd_, data, size, static_cast<std::int64_t>(offset), target_);
}

void ReplacementFile::Commit() {
  if (in_place_) {
    struct stat info {};
    const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && ::fsync(fd_) != 0) Fail("write", target_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && regular) Fail("write", target_, errno);
    return;
  }
  if (has_mode_ && ::fchmod(fd_, mode_) != 0) Fail("set the permissions of", target_, errno);
  if (::fsync(fd_) != 0) Fail("write", target_, errno);
  if (temp_name_.empty()) {
    // Give the unnamed file a hidden name, then rename that over the target.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100 && temp_name_.empty(); ++attempt) {
      std::string name = HiddenName(target_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        temp_name_ = std::move(name);
      } else if (errno != EEXIST) {
        Fail("name", target_, errno);
      }
    }
    if (temp_name_.empty()) Fail("name", target_, EEXIST);
  }
  if (::rename(temp_name_.c_str(), target_.c_str()) != 0) Fail("replace", target_, errno);
  temp_name_.clear();
  const int fd = fd_;
  fd_ = -1;
  ::close(fd);
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void ReplacementFile::Discard() noexcept {
  if (fd_ >= 0) {
    if (in_place_) {
      struct stat info {};
      if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd_, 0);
      }
    }
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_name_.empty()) {
    ::unlink(temp_name_.c_str());
    temp_name_.clear();
  }
}

// Linux file names take every character but "/" and NUL, and no name is a device's.
std::optional<FileError> NameProblemOf(const std::string&) { return std::nullopt; }

}  // namespace tuvo::platform
