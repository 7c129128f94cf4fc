#include <windows.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string_view>

#include "platform/files.h"
#include "platform/replacement_file.h"
#include "platform/windows_text.h"

namespace tuvo::platform {
namespace {

// One WriteFile call moves at most this much (the call takes a DWORD).
constexpr std::size_t kMaxChunk = 1u << 30;

HANDLE AsHandle(void* handle) { return static_cast<HANDLE>(handle); }

FileProblem ProblemOf(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return FileProblem::kFolderMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileProblem::kNoPermission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return FileProblem::kNoSpace;
    default:
      return FileProblem::kOther;
  }
}

[[noreturn]] void Fail(std::string_view action, const std::string& path, DWORD error) {
  throw FileError(ProblemOf(error), "cannot " + std::string(action) + " the output file '" + path +
                                        "': " + ErrorText(error));
}

// The folder part of `path` with its separator ("" for a bare file name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);  // "C:name"
  return {};
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

// A hidden name beside `target` that no file has yet: ".NAME.XXXXXX.tmp".
std::string HiddenName(const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return FolderOf(target) + "." + NameOf(target) + "." + suffix + ".tmp";
}

// Writes at `offset`: the file's own position is never used, so that
// appending and overwriting the head can be mixed.
void WriteAllAt(HANDLE file, std::uint64_t offset, const char* data, std::size_t size,
                const std::string& path) {
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(file, data, static_cast<DWORD>(std::min(size, kMaxChunk)), &written, &at)) {
      Fail("write", path, GetLastError());
    }
    if (written == 0) Fail("write", path, ERROR_DISK_FULL);
    data += written;
    size -= written;
    offset += written;
  }
}

bool IsDisk(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

}  // namespace

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::is_open() const { return handle_ != nullptr; }

void ReplacementFile::Create(const std::string& target, const std::string& workbook) {
  Discard();
  target_ = target;
  temp_name_.clear();
  in_place_ = false;
  has_mode_ = false;
  end_ = 0;

  const std::optional<FileStatus> existing = StatusOf(target);
  if (existing) {
    if (existing->folder) {
      throw FileError(FileProblem::kIsFolder, "the output file '" + target + "' is a folder");
    }
    // The volume serial number and file index tell files apart (the C
    // library's inode number is 0 for every file).
    const std::optional<FileStatus> book = StatusOf(workbook);
    if (existing->regular && book && book->regular && book->id == existing->id) {
      throw FileError(FileProblem::kIsWorkbook, "the output file '" + target +
                                                    "' is the workbook being converted ('" +
                                                    workbook + "'); it was left as it was");
    }
    if (!existing->regular) {  // a device such as NUL is written through
      OpenInPlace(target);
      return;
    }
    has_mode_ = true;  // its attributes and permissions carried over by ReplaceFileW
  }

  // A hidden file beside the target, removed by every way out but a kill.
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string name = HiddenName(target_);
    const HANDLE file =
        CreateFileW(Widen(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      temp_name_ = std::move(name);
      return;
    }
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) error = ERROR_FILE_EXISTS;
  }
  // The folder takes no new file. A writable existing file is written in place.
  if (existing && ProblemOf(error) == FileProblem::kNoPermission) {
    OpenInPlace(target);
    has_mode_ = false;
    return;
  }
  if (!existing && (error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
                    error == ERROR_BAD_NETPATH)) {
    throw FileError(FileProblem::kFolderMissing, "cannot create the output file '" + target +
                                                     "': its folder '" + FolderOf(target) +
                                                     "' does not exist");
  }
  Fail("create", target, error);
}

void ReplacementFile::OpenInPlace(const std::string& target) {
  const HANDLE file =
      CreateFileW(Widen(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open", target, GetLastError());
  if (IsDisk(file) && !SetEndOfFile(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    Fail("truncate", target, error);
  }
  handle_ = file;
  in_place_ = true;
}

void ReplacementFile::Write(const char* data, std::size_t size) {
  WriteAllAt(AsHandle(handle_), end_, data, size, target_);
  end_ += size;
}

void ReplacementFile::WriteAt(std::uint64_t offset, const char* data, std::size_t size) {
  WriteAllAt(AsHandle(handle_), offset, data, size, target_);
}

void ReplacementFile::Commit() {
  const HANDLE file = AsHandle(handle_);
  const bool disk = IsDisk(file);
  if (disk && !FlushFileBuffers(file)) Fail("write", target_, GetLastError());
  handle_ = nullptr;
  if (!CloseHandle(file) && disk) Fail("write", target_, GetLastError());
  if (in_place_) return;
  const std::wstring temp = Widen(temp_name_), target = Widen(target_);
  // ReplaceFileW keeps the replaced file's attributes and permissions; where
  // it cannot be used (no such file yet, a file system without it), a move
  // in one step, written through before it returns.
  bool replaced = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
                  ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  if (!replaced && !MoveFileExW(temp.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail("replace", target_, GetLastError());
  }
  temp_name_.clear();
}

void ReplacementFile::Discard() noexcept {
  if (handle_ != nullptr) {
    const HANDLE file = AsHandle(handle_);
    if (in_place_ && IsDisk(file)) {
      LARGE_INTEGER start{};
      SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
    }
    CloseHandle(file);
    handle_ = nullptr;
  }
  if (!temp_name_.empty()) {
    DeleteFileW(Widen(temp_name_).c_str());
    temp_name_.clear();
  }
}

}  // namespace tuvo::platform
