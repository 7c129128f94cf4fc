#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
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
      return FileProblem::kNoPermission;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileProblem::kInUse;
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

// Marks the open file to be deleted when its last handle closes, or takes
// the mark back: a file so marked is gone however the process ends.
bool MarkForDeletion(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames the open file to `target`, replacing a file there. The name is
// taken as a path from the current folder (as by the system's own DOS-path
// conversion): it is made absolute first.
bool RenameTo(HANDLE file, const std::wstring& target) {
  std::wstring name = target;
  if (const DWORD n = GetFullPathNameW(target.c_str(), 0, nullptr, nullptr); n != 0) {
    name.assign(n, L'\0');
    const DWORD written = GetFullPathNameW(target.c_str(), n, name.data(), nullptr);
    if (written == 0 || written >= n) return false;
    name.resize(written);
  }
  const std::size_t size = sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t);
  const auto buffer = std::make_unique<std::max_align_t[]>(size / sizeof(std::max_align_t) + 1);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.get());
  std::memset(info, 0, size);
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(size)) != 0;
}

// Whether another program holds `target` open without sharing its deletion,
// so that no file can take its place: the tax software or an editor.
bool HeldByAnotherProgram(const std::wstring& target) {
  const HANDLE probe = CreateFileW(target.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

[[noreturn]] void FailInUse(const std::string& target) {
  throw FileError(FileProblem::kInUse, "the output file '" + target +
                                           "' is open in another program, which does not let it "
                                           "be replaced");
}

// The attributes a replaced file passes on: none of hidden (which an earlier
// version of this program left on its documents), read-only (refused),
// temporary or the kinds of file; the rest, such as system and not indexed.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE;

bool IsReservedDeviceName(std::string_view name) {
  // The part before the first ".", trailing spaces dropped, as Windows reads it.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// The file being written in place, for EmptyFileWrittenInPlace.
std::atomic<HANDLE> g_in_place{nullptr};

}  // namespace

void EmptyFileWrittenInPlace() noexcept {
  const HANDLE file = g_in_place.load();
  if (file == nullptr || !IsDisk(file)) return;
  FILE_END_OF_FILE_INFO end{};
  SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
}

std::optional<FileError> NameProblemOf(const std::string& path) {
  if (path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0) return std::nullopt;
  std::size_t start = 0;
  // A drive ("C:") is the one place a colon may stand; a UNC server and
  // share are names like any other.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    start = 2;
  }
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (!name.empty() && name != "." && name != "..") {
      for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) {
          return FileError(FileProblem::kForbiddenCharacter,
                           "the output path '" + path + "' holds the character '" +
                               std::string(1, c) + "', which Windows does not allow in names",
                           std::string(1, c));
        }
      }
      if (IsReservedDeviceName(name)) {
        return FileError(FileProblem::kReservedName,
                         "'" + name + "' in the output path '" + path +
                             "' is a device name that Windows reserves",
                         name);
      }
      if (name.back() == ' ' || name.back() == '.') {
        return FileError(FileProblem::kForbiddenCharacter,
                         "the name '" + name + "' in the output path '" + path +
                             "' ends in a space or '.', which Windows drops",
                         name);
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::is_open() const { return handle_ != nullptr; }

void ReplacementFile::Create(const std::string& target, const std::string& workbook) {
  Discard();
  target_ = target;
  temp_name_.clear();
  in_place_ = false;
  has_mode_ = false;
  mode_ = 0;
  marked_ = false;
  creation_time_ = 0;
  end_ = 0;

  if (std::optional<FileError> problem = NameProblemOf(target)) throw *problem;
  const std::wstring wide_target = WidePath(target);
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
    if (!existing->regular) {  // a device or pipe in the \\.\ form is written through
      OpenInPlace(target);
      return;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(wide_target.c_str(), GetFileExInfoStandard, &data)) {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        throw FileError(FileProblem::kReadOnly,
                        "the output file '" + target + "' is read-only; it was left as it was");
      }
      mode_ = data.dwFileAttributes;
      creation_time_ =
          static_cast<std::int64_t>((std::uint64_t{data.ftCreationTime.dwHighDateTime} << 32) |
                                    data.ftCreationTime.dwLowDateTime);
    }
    if (HeldByAnotherProgram(wide_target)) FailInUse(target);
    has_mode_ = true;
  }

  // A hidden file beside the target, marked for deletion at once: nothing is
  // left of it however the run ends, unless Commit puts it in place.
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string name = HiddenName(target_);
    const HANDLE file =
        CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                    FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      temp_name_ = std::move(name);
      marked_ = MarkForDeletion(file, true);  // else removed by name, as before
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
      CreateFileW(WidePath(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("open", target, GetLastError());
  if (IsDisk(file) && !SetEndOfFile(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    Fail("truncate", target, error);
  }
  handle_ = file;
  in_place_ = true;
  g_in_place.store(file);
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
  if (in_place_) {
    g_in_place.store(nullptr);
    handle_ = nullptr;
    if (!CloseHandle(file) && disk) Fail("write", target_, GetLastError());
    return;
  }
  // Its final attributes: visible, with what a replaced file had kept, and
  // the replaced file's creation time, as a file saved over would have.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE | (has_mode_ ? mode_ & kKeptAttributes : 0);
  basic.CreationTime.QuadPart = has_mode_ ? creation_time_ : 0;  // 0: unchanged
  if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
    Fail("write", target_, GetLastError());
  }
  // Unmarked, then renamed over the target through the same handle: a kill
  // before the rename leaves the complete file under its hidden name (for
  // the moment between the two calls), one after it the new document.
  if (marked_ && !MarkForDeletion(file, false)) Fail("replace", target_, GetLastError());
  if (!RenameTo(file, WidePath(target_))) {
    const DWORD error = GetLastError();
    if (marked_) MarkForDeletion(file, true);  // Discard then leaves nothing
    if (has_mode_ && HeldByAnotherProgram(WidePath(target_))) FailInUse(target_);
    Fail("replace", target_, error);
  }
  marked_ = false;
  temp_name_.clear();
  handle_ = nullptr;
  CloseHandle(file);
}

void ReplacementFile::Discard() noexcept {
  if (handle_ != nullptr) {
    const HANDLE file = AsHandle(handle_);
    if (in_place_) g_in_place.store(nullptr);
    if (in_place_ && IsDisk(file)) {
      LARGE_INTEGER start{};
      SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
      SetEndOfFile(file);
    }
    if (!temp_name_.empty() && !marked_) marked_ = MarkForDeletion(file, true);
    CloseHandle(file);  // a marked file goes with its last handle
    handle_ = nullptr;
  }
  if (!temp_name_.empty() && !marked_) DeleteFileW(WidePath(temp_name_).c_str());
  temp_name_.clear();
  marked_ = false;
}

}  // namespace tuvo::platform
