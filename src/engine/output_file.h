// The output file of a run: narrow text written line by line, every line end
// (and every line feed inside a value) written as CR LF, no byte-order mark.
//
// Lines are collected in a buffer and written out in large blocks (past the
// first megabyte by a thread of its own, block_writer.h); the file holds the
// same bytes as a line-by-line flushed stream at every way out of a run:
// complete (Complete), emptied (Empty) or holding the lines written so far
// (CloseKeepingWritten). A write that fails raises OutputFileError, from the
// call that hands over the block or from a later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/block_writer.h"

namespace tuvo {

// The output file cannot be opened or written as it must be. The text names
// the file and the cause, for the diagnostic trace.
class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An open file is closed keeping the lines written so far.
  ~OutputFile();

  // Opens `path` (file system bytes, used unchanged) for writing: an existing
  // file is truncated, a missing one created (mode 0666 less the umask), no
  // sharing restriction. Raises OutputFileError when it cannot be opened, or
  // when it is the same file as `workbook_path` (the workbook being read, which
  // is then left as it was).
  void Open(const std::string& path, const std::string& workbook_path);
  bool is_open() const { return fd_ >= 0; }

  // Writes `text` and a line end; a line feed inside `text` becomes CR LF.
  void WriteLine(std::string_view text);
  // Writes the three texts one after another as one line: the same bytes as
  // WriteLine of the three joined, without joining them first.
  void WriteLine(std::string_view first, std::string_view second, std::string_view third);

  // Overwrites `bytes` at `offset` from the start of the file, in place,
  // without truncating and without moving the end of the file.
  void OverwriteAt(std::uint64_t offset, std::string_view bytes);

  // Writes out everything and closes the file. On failure it raises
  // OutputFileError; Empty() then still empties the file.
  void Complete();

  // Leaves the file existing with zero bytes (a file that is not a regular
  // file, such as a device, cannot be emptied and is only closed) and closes
  // it. Does nothing when no file was opened, or when it was completed.
  // Raises OutputFileError when a regular file cannot be truncated.
  void Empty();

  // Closes the file keeping the lines written so far. Should those lines fail
  // to reach the file, it is emptied instead, so it never looks complete.
  // Returns the cause of such a failure, or an empty text. Never raises.
  std::string CloseKeepingWritten() noexcept;

 private:
  void Flush();
  // Waits until the writer thread, if any, has written every block; raises
  // OutputFileError when one failed.
  void WaitForWriter();
  // Appends `text` to the buffer, each line feed as CR LF.
  void AppendText(std::string_view text);
  // Writes at the file's own position when `offset` is negative (appending),
  // else at `offset` without moving the file's position.
  void WriteAll(const char* data, std::size_t size, std::int64_t offset);
  [[noreturn]] void Fail(std::string_view action, int error) const;
  void CloseFd() noexcept;

  static constexpr std::size_t kBufferSize = 64 * 1024;
  // Output past this many bytes is handed to a writer thread in blocks of
  // kBlockSize; smaller outputs never start one.
  static constexpr std::size_t kWriterThreshold = 1024 * 1024;
  static constexpr std::size_t kBlockSize = 1024 * 1024;

  std::string path_;
  int fd_ = -1;
  bool regular_file_ = false;
  bool close_failed_ = false;  // Complete() failed at close: Empty() goes by path
  std::string buffer_;         // bytes not yet written to the file
  std::uint64_t flushed_ = 0;  // bytes handed over: the offset where buffer_ starts
  std::size_t flush_at_ = kBufferSize;  // buffer_ is handed over once it holds this much
  std::unique_ptr<BlockWriter> writer_;  // writes the blocks of a large output
};

}  // namespace tuvo
