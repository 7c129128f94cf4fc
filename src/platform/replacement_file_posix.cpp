#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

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

// `action` is a verb phrase put into the message: "write" gives "cannot write the output file
// ...". `error` is passed in by value, so building the text cannot disturb it.
[[noreturn]] void Fail(std::string_view action, const std::string& path, int error) {
  throw FileError(ProblemOf(error), "cannot " + std::string(action) + " the output file '" + path +
                                        "': " + std::strerror(error));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "/out" lies in the root, where cutting at the slash would leave an empty folder name.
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
  // The limit ends a cycle of links, such as two that point at each other.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    // readlink adds no terminating zero, so the text is built from the returned length.
    const std::string link(target, static_cast<std::size_t>(n));
    // A relative link counts from the folder the link is in: /data/out pointing to ../new/b
    // becomes /data/../new/b.
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return path;
}

// --- Hidden names: ".NAME.XXXXXX.tmp" beside the target ---

constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTail = ".tmp";

// The part of the target's name a hidden name keeps: all of it when the
// hidden name fits the folder's longest name, else as much as fits, cut
// before a UTF-8 sequence.
std::string StemOf(const std::string& name, int folder) {
  const long longest = ::fpathconf(folder, _PC_NAME_MAX);
  const std::size_t most = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
  const std::size_t extra = 2 + kRandomLetters + kTail.size();  // the dots, letters, ".tmp"
  if (name.size() + extra <= most) return name;
  std::size_t keep = most > extra ? most - extra : 0;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep);
}

// A hidden name for `stem` that no file has yet, by chance.
std::string HiddenName(const std::string& stem) {
  thread_local std::mt19937 random{std::random_device{}()};
  std::string letters(kRandomLetters, 'x');
  for (char& c : letters) c = kLetters[random() % kLetters.size()];
  return "." + stem + "." + letters + std::string(kTail);
}

// True when `entry` is a hidden name HiddenName makes for `stem`.
bool IsHiddenNameOf(std::string_view entry, const std::string& stem) {
  const std::size_t size = 2 + stem.size() + kRandomLetters + kTail.size();
  if (entry.size() != size || entry[0] != '.' || entry.substr(1, stem.size()) != stem ||
      entry[1 + stem.size()] != '.' || entry.substr(size - kTail.size()) != kTail) {
    return false;
  }
  for (const char c : entry.substr(2 + stem.size(), kRandomLetters)) {
    if (kLetters.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The stem of `entry` when it has the shape of a hidden name, or nothing.
std::optional<std::string> StemOfHiddenName(std::string_view entry) {
  const std::size_t extra = 2 + kRandomLetters + kTail.size();
  if (entry.size() <= extra || entry[0] != '.') return std::nullopt;
  const std::string_view stem = entry.substr(1, entry.size() - extra);
  return IsHiddenNameOf(entry, std::string(stem)) ? std::optional<std::string>(stem) : std::nullopt;
}

// Every hidden file is locked (flock) by the run that made it, for as long as
// that run lives. A hidden file of this target that nobody holds is what a
// killed run left: it is removed. Only regular files of this user are touched.
// A folder is listed once by a process (a batch writes many files into one);
// hidden files a kill leaves after that are found by the next process.
void RemoveLeftovers(int folder, const std::string& stem) {
  struct stat folder_info {};
  if (::fstat(folder, &folder_info) != 0) return;
  static std::mutex mutex;
  static std::map<std::pair<dev_t, ino_t>, std::map<std::string, std::vector<std::string>>> listed;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto key = std::make_pair(folder_info.st_dev, folder_info.st_ino);
  auto found = listed.find(key);
  if (found == listed.end()) {
    found = listed.emplace(key, std::map<std::string, std::vector<std::string>>()).first;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (dir == nullptr && listing >= 0) ::close(listing);
    while (dir != nullptr) {
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      if (const auto entry_stem = StemOfHiddenName(entry->d_name)) {
        found->second[*entry_stem].push_back(entry->d_name);
      }
    }
    if (dir != nullptr) ::closedir(dir);
  }
  const auto candidates = found->second.find(stem);
  if (candidates == found->second.end()) return;
  for (const std::string& name : candidates->second) {
    const int fd =
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      // Still the file that was opened, under that name.
      if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
        ::unlinkat(folder, name.c_str(), 0);
      }
    }
    ::close(fd);
  }
  found->second.erase(candidates);
}

// --- The hidden names a signal removes before the process ends ---
//
// SIGTERM, SIGINT and SIGHUP end the process as they would, after the hidden
// names of every file not yet in place are removed. The handler calls only
// unlinkat, sigaction and raise (async-signal-safe); it is installed for a
// signal only where the signal would end the process anyway (not ignored).

struct PendingName {
  std::atomic<int> folder{-1};  // the folder's descriptor while the name is pending
  char name[NAME_MAX + 1] = {};
};
PendingName g_pending[8];
std::atomic<bool> g_handlers_installed{false};
// A regular file being written in place: emptied, so that it never looks
// complete, as every other way out leaves it.
std::atomic<int> g_in_place_fd{-1};

extern "C" void RemovePendingNamesAndEnd(int signal_number) {
  for (PendingName& pending : g_pending) {
    const int folder = pending.folder.load();
    if (folder >= 0) ::unlinkat(folder, pending.name, 0);
  }
  const int in_place = g_in_place_fd.load();
  if (in_place >= 0) {
    [[maybe_unused]] const int ignored = ::ftruncate(in_place, 0);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);  // delivered, with its default action, when this returns
}

void InstallHandlers() {
  if (g_handlers_installed.exchange(true)) return;
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction action {};
    action.sa_handler = &RemovePendingNamesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int other : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Keeps `name` in `folder` for the handler; returns its slot, or -1 when
// every slot is taken (the name is then removed by a later run).
int HoldName(int folder, const std::string& name) {
  InstallHandlers();
  for (int i = 0; i < static_cast<int>(std::size(g_pending)); ++i) {
    PendingName& pending = g_pending[i];
    int expected = -1;
    // The slot is taken with an invalid descriptor while its name is written.
    if (!pending.folder.compare_exchange_strong(expected, -2)) continue;
    std::memcpy(pending.name, name.c_str(), std::min(name.size() + 1, sizeof pending.name));
    pending.name[sizeof pending.name - 1] = '\0';
    pending.folder.store(folder);
    return i;
  }
  return -1;
}

void ReleaseName(int slot) {
  if (slot >= 0) g_pending[slot].folder.store(-1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// May this user replace the existing file? As editors and cp do, a file
// without write permission is not replaced (for root: without any write bit),
// although renaming over it needs only the folder's permission.
bool MayReplace(int folder, const std::string& name, const struct stat& existing) {
  if (::geteuid() == 0) return (existing.st_mode & 0222) != 0;
  return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

// Blocks of at least this many bytes are handed to the disk as they are written.
constexpr std::size_t kWriteBackFromBytes = 256u << 10;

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

  // Everything below is done relative to the folder opened now: a folder
  // swapped for another (or for a link) while the run goes on changes
  // nothing about where the document is put.
  const std::string folder = FolderOf(target_);
  name_ = NameOf(target_);
  dir_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0 && errno == EACCES) {
    dir_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);  // a folder not listed
  }
  if (dir_fd_ < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      throw FileError(FileProblem::kFolderMissing, "cannot create the output file '" + target +
                                                       "': its folder '" + folder +
                                                       "' does not exist");
    }
    Fail("open the folder of", target, error);
  }

  struct stat existing {};
  const bool exists = ::fstatat(dir_fd_, name_.c_str(), &existing, 0) == 0;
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
      const int fd = ::openat(dir_fd_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
    if (!MayReplace(dir_fd_, name_, existing)) {
      throw FileError(FileProblem::kReadOnly,
                      "cannot replace the output file '" + target +
                          "': it is read-only (its permissions allow this user no writing)");
    }
    has_mode_ = true;
    mode_ = existing.st_mode & 07777;
  }

  const std::string stem = StemOf(name_, dir_fd_);
  RemoveLeftovers(dir_fd_, stem);
  int fd = ::openat(dir_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  int error = fd < 0 ? errno : 0;
  if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)) {
    // No unnamed files on this file system: a hidden name from the start.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = HiddenName(stem);
      fd = ::openat(dir_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = fd < 0 ? errno : 0;
      if (fd >= 0) {
        temp_name_ = std::move(name);
        pending_slot_ = HoldName(dir_fd_, temp_name_);
        break;
      }
      if (error != EEXIST) break;
    }
  }
  if (fd >= 0) {
    ::flock(fd, LOCK_EX | LOCK_NB);  // held while this process lives (RemoveLeftovers)
    fd_ = fd;
    return;
  }
  // The folder takes no new file. A writable existing file is written in place.
  if (exists && ProblemOf(error) == FileProblem::kNoPermission) {
    const int in_place = ::openat(dir_fd_, name_.c_str(), O_WRONLY | O_CLOEXEC);
    if (in_place >= 0) {
      if (::ftruncate(in_place, 0) != 0) {
        const int truncate_error = errno;
        ::close(in_place);
        Fail("truncate", target, truncate_error);
      }
      fd_ = in_place;
      in_place_ = true;
      InstallHandlers();
      g_in_place_fd.store(in_place);
      has_mode_ = false;
      return;
    }
  }
  Fail("create", target, error);
}

void ReplacementFile::Write(const char* data, std::size_t size) {
  WriteAll(fd_, data, size, -1, target_);
  // A large block starts on its way to the disk now, while the rest is made:
  // Commit's fsync then waits only for what is still in flight. It asks for
  // nothing fsync does not do, and a file system without it just waits longer.
  if (size >= kWriteBackFromBytes) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void ReplacementFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  WriteAll(fd_, data, size, static_cast<std::int64_t>(offset), target_);
}

void ReplacementFile::Commit() {
  if (in_place_) {
    if (g_in_place_fd.load() == fd_) g_in_place_fd.store(-1);  // complete now
    struct stat info {};
    const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && ::fsync(fd_) != 0) Fail("write", target_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && regular) Fail("write", target_, errno);
    CloseFolder();
    return;
  }
  if (has_mode_ && ::fchmod(fd_, mode_) != 0) Fail("set the permissions of", target_, errno);
  if (::fsync(fd_) != 0) Fail("write", target_, errno);
  if (temp_name_.empty()) {
    // Give the unnamed file a hidden name, then rename that over the target.
    // A kill between the two leaves the hidden file; it stays locked by this
    // process until then, and the next run to the target removes it.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const std::string stem = StemOf(name_, dir_fd_);
    for (int attempt = 0; attempt < 100 && temp_name_.empty(); ++attempt) {
      std::string name = HiddenName(stem);
      if (::linkat(AT_FDCWD, self.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
          ::linkat(fd_, "", dir_fd_, name.c_str(), AT_EMPTY_PATH) == 0) {
        temp_name_ = std::move(name);
        pending_slot_ = HoldName(dir_fd_, temp_name_);
      } else if (errno != EEXIST) {
        Fail("name", target_, errno);
      }
    }
    if (temp_name_.empty()) Fail("name", target_, EEXIST);
  }
  if (::renameat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str()) != 0) {
    Fail("replace", target_, errno);
  }
  ReleaseName(pending_slot_);
  pending_slot_ = -1;
  temp_name_.clear();
  const int fd = fd_;
  fd_ = -1;
  ::close(fd);
  // The rename itself reaches the disk with the folder.
  ::fsync(dir_fd_);
  CloseFolder();
}

void ReplacementFile::Discard() noexcept {
  if (fd_ >= 0 && g_in_place_fd.load() == fd_) g_in_place_fd.store(-1);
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
    ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
    temp_name_.clear();
  }
  ReleaseName(pending_slot_);
  pending_slot_ = -1;
  CloseFolder();
}

void ReplacementFile::CloseFolder() noexcept {
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
}

// Linux file names take every character but "/" and NUL, and no name is a device's.
std::optional<FileError> NameProblemOf(const std::string&) { return std::nullopt; }

}  // namespace tuvo::platform
