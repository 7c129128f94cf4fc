// The file a run writes its document into: a new file in the target's folder
// that takes the target's place in one step once it is complete, so that a run
// that fails, is interrupted or is killed leaves the target exactly as it was.
//
// On Linux the new file is unnamed (O_TMPFILE) until Commit links it in under
// a hidden name and renames that over the target; where the file system has no
// unnamed files it has a hidden name from the start (".NAME.XXXXXX.tmp" beside
// the target, NAME cut short where the whole would be longer than the folder
// takes), which every way out removes: SIGTERM, SIGINT and SIGHUP too, by a
// handler that removes it (and empties a file written in place) before the
// process ends. The folder is opened once,
// by Create, and everything after is done relative to it (openat, renameat).
// A hidden file stays locked (flock) by the process that made it; one that a
// SIGKILL left behind is removed by the next run to the same target. A
// symbolic link as target is followed: the file it points to is replaced, the
// link stays. A target this user may not write (for root: one with no write
// permission at all) is refused, kReadOnly, although a rename would replace
// it.
//
// Two cases write in place instead, through the target itself, as a plain
// truncating open does: a target that is not a regular file (a device such as
// /dev/null, or a pipe that a reader holds open; a pipe without a reader is
// refused at once instead of blocking), and a regular file in a folder that
// cannot take a new file while the file itself is writable (`in_place()`
// tells; its old content is then lost if the run fails).
//
// On Windows the new file is created hidden beside the target (".NAME.XXXXXX.tmp")
// and at once marked through its handle for deletion when it is closed
// (FileDispositionInfo), so that a kill, Ctrl+C or a crash leaves nothing;
// Commit flushes it, gives it its final attributes (a replaced file's, less
// hidden, read-only being refused; a new file's archive bit), unmarks it and
// renames it over the target through the same handle (FileRenameInfo). A
// target that is read-only, or held open by another program that shares no
// deletion (the tax software, an editor), is refused before anything is
// written, and so is a path that cannot name a file (NameProblemOf).
//
// Paths are UTF-8. Calls are not thread-safe, but Write may be called from one
// thread while the owner waits; every other call comes from the owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tuvo::platform {

// What went wrong with a file, in terms a clerk can be told.
enum class FileProblem {
  kNone,
  kFolderMissing,       // the folder of the path does not exist
  kNoPermission,        // not allowed to create or write (also a read-only file system)
  kNoSpace,             // the disk is full, a quota or a file-size limit was reached
  kIsFolder,            // the path names a folder
  kIsWorkbook,          // the path names the workbook being read
  kNoReader,            // a pipe with nobody reading it
  kReadOnly,            // the target is a read-only file
  kInUse,               // the target is held open by another program
  kReservedName,        // a part of the path is a device name (Windows: CON, NUL, COM1, ...)
  kForbiddenCharacter,  // the path holds a character file names cannot have
  kOther,
};

// A failed file operation: the problem and a description naming the file,
// the action and the system's own text (English), for the diagnostic trace;
// `subject` is the name or character at fault, where the problem has one.
class FileError : public std::runtime_error {
 public:
  FileError(FileProblem problem, const std::string& description, std::string subject = {})
      : std::runtime_error(description), problem_(problem), subject_(std::move(subject)) {}
  FileProblem problem() const noexcept { return problem_; }
  const std::string& subject() const noexcept { return subject_; }

 private:
  FileProblem problem_;
  std::string subject_;
};

// Why `path` (UTF-8) cannot name a file on this system, told from its text
// alone, before anything is read or created: on Windows a part of it that is
// a device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any case, with
// or without an extension: subject() is that part) or a character Windows
// forbids in names (< > : " | ? *, a control character, or a name ending in a
// space or ".": subject() is the character, or the name); paths in the
// \\?\ or \\.\ form are taken as they are. Nothing on Linux, whose file
// names take every character but "/" and NUL. Create raises the same error.
std::optional<FileError> NameProblemOf(const std::string& path);

#ifdef _WIN32
// For a handler of Ctrl+C or a closed console, just before the process ends:
// empties the file being written in place, if any, so that it never looks
// complete (a replacement file needs nothing: it goes with its handle).
void EmptyFileWrittenInPlace() noexcept;
#endif

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Discards an uncommitted file.
  ~ReplacementFile();

  // Creates the new file for `target`. Raises FileError when the target's
  // folder cannot take it and the target cannot be written in place either,
  // or when `target` is the same file as `workbook` (which is left as it was).
  void Create(const std::string& target, const std::string& workbook);
  bool is_open() const;
  bool in_place() const { return in_place_; }
  // The target existed (as a regular file) when the new file was created.
  bool target_existed() const { return has_mode_ || in_place_; }

  // Appends `size` bytes at the file's end. Raises FileError.
  void Write(const char* data, std::size_t size);
  // Writes `size` bytes at `offset`, without moving the end. Raises FileError.
  void WriteAt(std::uint64_t offset, const char* data, std::size_t size);

  // Flushes the file to disk and puts it in the target's place (an existing
  // target's permissions carried over). Raises FileError; the target is then
  // as it was, and Discard still cleans up.
  void Commit();
  // Drops the new file: the target stays as it was (in place: emptied). Never raises.
  void Discard() noexcept;

 private:
  std::string target_;     // the path to replace, symbolic links followed
  std::string temp_name_;  // the hidden name the new file has, if any
  bool in_place_ = false;
  bool has_mode_ = false;  // an existing target's permissions to carry over
  std::uint32_t mode_ = 0;
#ifdef _WIN32
  // Opens the target itself for writing, emptied.
  void OpenInPlace(const std::string& target);
  void* handle_ = nullptr;          // HANDLE
  std::uint64_t end_ = 0;           // where Write appends (writes go by offset)
  bool marked_ = false;             // the new file goes when its handle closes
  std::int64_t creation_time_ = 0;  // a replaced file's (FILETIME as a number)
#else
  void CloseFolder() noexcept;
  std::string name_;       // the target's last component, in the folder opened
  int dir_fd_ = -1;        // the target's folder, opened by Create
  int pending_slot_ = -1;  // where the hidden name waits for a signal's handler
  int fd_ = -1;
#endif
};

}  // namespace tuvo::platform
