/*
 * Does file access through Win32 handles, with UTF-8 paths widened first. The classes store null
 * for closed, and AsHandle turns that into the system's own invalid value at the call. Status,
 * whether asked by path or on an open file, goes through one helper, as do reads at an offset.
 * Scratch data is appended at size_, which Create and Close set back to 0. Failed calls have their
 * code turned into a SystemError by ErrorOf.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/files.h"
#include "platform/windows_text.h"

namespace tuvo::platform {
namespace {

// Without FILE_SHARE_WRITE, opening a file that another program has open for writing would fail.
// The other two let programs read, rename or delete the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One ReadFile or WriteFile call moves at most this much (the calls take a DWORD).
constexpr std::size_t kMaxChunk = 1u << 30;

HANDLE AsHandle(void* handle) {
  return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

SystemError ErrorOf(DWORD code) {
  SystemError result;
  result.text = ErrorText(code);
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      result.kind = SystemError::Kind::kMissing;
      break;
    case ERROR_ACCESS_DENIED:
      result.kind = SystemError::Kind::kNoPermission;
      break;
    default:
      break;
  }
  return result;
}

std::optional<FileStatus> StatusOfHandle(HANDLE file, SystemError& error) {
  FileStatus status;
  const DWORD type = GetFileType(file);
  BY_HANDLE_FILE_INFORMATION info{};
  // A device or pipe has no size or file index to ask for, so it keeps the defaults: neither
  // folder nor regular, size 0.
  if (type == FILE_TYPE_DISK) {
    if (!GetFileInformationByHandle(file, &info)) {
      error = ErrorOf(GetLastError());
      return std::nullopt;
    }
    status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder;
    // The high half is widened to 64 bits before the shift, as shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    status.size = status.folder ? 0 : (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    status.id = {info.dwVolumeSerialNumber,
                 (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  }
  return status;
}

// Splits the offset into the two halves the system takes: 4294967301 becomes Offset 5 and
// OffsetHigh 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// ReadFile at `offset`: the count read, 0 at the end, -1 on failure with
// `error` set.
std::int64_t ReadAtOffset(void* handle, std::uint64_t offset, void* data, std::size_t size,
                          SystemError& error) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  // The handles are opened for synchronous use, so the OVERLAPPED only names the offset. The read
  // still moves the file position, and a later Read goes on behind these bytes.
  if (!ReadFile(AsHandle(handle), data, static_cast<DWORD>(std::min(size, kMaxChunk)), &got, &at)) {
    const DWORD code = GetLastError();
    // With an OVERLAPPED, reading at the end of a file fails with ERROR_HANDLE_EOF instead of
    // giving 0 bytes. A broken pipe means that the writing end was closed.
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return 0;
    error = ErrorOf(code);
    return -1;
  }
  return got;
}

}  // namespace

std::optional<FileStatus> StatusOf(const std::string& path, SystemError* error) {
  // Backup semantics let the call open folders too; no access beyond the attributes.
  const HANDLE file = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  SystemError ignored;
  // Gives the helper a place for the cause even when the caller passed no error.
  SystemError& cause = error != nullptr ? *error : ignored;
  if (file == INVALID_HANDLE_VALUE) {
    cause = ErrorOf(GetLastError());
    return std::nullopt;
  }
  std::optional<FileStatus> status = StatusOfHandle(file, cause);
  CloseHandle(file);
  return status;
}

bool InputFile::Open(const std::string& path) {
  Close();
  const HANDLE file =
      CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = ErrorOf(GetLastError());
    return false;
  }
  // Only a valid handle is stored, so the null check in Close is enough; after a failed open the
  // object stays closed.
  handle_ = file;
  return true;
}

void InputFile::Close() noexcept {
  if (handle_ != nullptr) CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
}

std::optional<FileStatus> InputFile::Status() { return StatusOfHandle(AsHandle(handle_), error_); }

std::int64_t InputFile::Read(void* data, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(handle_), data, static_cast<DWORD>(std::min(size, kMaxChunk)), &got,
                nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    error_ = ErrorOf(code);
    return -1;
  }
  return got;
}

std::int64_t InputFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return ReadAtOffset(handle_, offset, data, size, error_);
}

bool ScratchFile::Create() {
  Close();
  // Shared by the scratch files of the whole process; being atomic, it gives two threads different
  // numbers and so different names.
  static std::atomic<unsigned> counter{0};
  wchar_t folder[MAX_PATH + 1] = L"";
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  // When the folder does not fit, the call returns the length it needs, so a result above MAX_PATH
  // means that folder was not filled.
  if (n == 0 || n > MAX_PATH) {
    error_ = ErrorOf(GetLastError());
    return false;
  }
  // CREATE_NEW refuses a name that is taken, and the next attempt builds another one from the
  // raised counter. Other errors end the loop at once, since a new name would not help.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path =
        std::wstring(folder) + L"tuvo-scratch-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount()) + L".tmp";
    // Deleted when the last handle closes, also when the program is killed.
    const HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      size_ = 0;
      return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error_ = ErrorOf(code);
      return false;
    }
  }
  // Reached only after 100 names were all taken.
  error_ = ErrorOf(ERROR_FILE_EXISTS);
  return false;
}

bool ScratchFile::is_open() const { return handle_ != nullptr; }

void ScratchFile::Close() noexcept {
  if (handle_ != nullptr) CloseHandle(AsHandle(handle_));
  handle_ = nullptr;
  size_ = 0;
}

bool ScratchFile::Append(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED at = At(size_);
    DWORD written = 0;
    // One call moves at most kMaxChunk, so 3 GiB take at least three rounds. size_ grows with what
    // was written, which sets the offset of the next round and stays right after a failure.
    if (!WriteFile(AsHandle(handle_), p, static_cast<DWORD>(std::min(size, kMaxChunk)), &written,
                   &at)) {
      error_ = ErrorOf(GetLastError());
      return false;
    }
    p += written;
    size -= written;
    size_ += written;
  }
  return true;
}

std::int64_t ScratchFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return ReadAtOffset(handle_, offset, data, size, error_);
}

// The offset lives in an OVERLAPPED local to the call and the cause goes to the caller, so threads
// sharing the handle do not depend on its file position.
std::int64_t ScratchFile::ReadAt(std::uint64_t offset, void* data, std::size_t size,
                                 SystemError& error) const {
  return ReadAtOffset(handle_, offset, data, size, error);
}

}  // namespace tuvo::platform
