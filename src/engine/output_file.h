// The output file of a run: narrow text written line by line, every line end
// (and every line feed inside a value) written as CR LF, no byte-order mark.
//
// The document is written into a new file beside the target, which takes the
// target's place in one step when the document is complete (Complete); every
// other way out (Discard, a failure, an interrupted process) leaves the target
// exactly as it was (platform/replacement_file.h, which also tells the cases
// that write in place). Lines are collected in a buffer and written out in
// large blocks (past the first megabyte by a thread of its own,
// block_writer.h). A write that fails raises OutputFileError, from the call
// that hands over the block or from a later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/block_writer.h"
#include "platform/replacement_file.h"

namespace tuvo {

// The output file cannot be created, written or put in place. problem() says
// what a clerk is told; the text names the file and the cause, for the trace.
using OutputFileError = platform::FileError;

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An unfinished document is discarded: the target stays as it was.
  ~OutputFile();

  // Starts the document that will replace `path` (UTF-8, used unchanged; an
  // existing file keeps its bytes until Complete). Raises OutputFileError when
  // no file can be created for it, or when it is the same file as
  // `workbook_path` (the workbook being read, which is then left as it was).
  void Open(const std::string& path, const std::string& workbook_path);
  bool is_open() const { return file_.is_open(); }
  // The target is being written through, not replaced (see replacement_file.h).
  bool in_place() const { return file_.in_place(); }
  // A file of that name existed before: kept until Complete replaces it.
  bool replaces_existing() const { return file_.target_existed(); }

  // Writes `text` and a line end; a line feed inside `text` becomes CR LF.
  void WriteLine(std::string_view text);
  // Writes the three texts one after another as one line: the same bytes as
  // WriteLine of the three joined, without joining them first.
  void WriteLine(std::string_view first, std::string_view second, std::string_view third);

  // Overwrites `bytes` at `offset` from the start of the document, in place,
  // without moving its end.
  void OverwriteAt(std::uint64_t offset, std::string_view bytes);

  // Writes out everything, flushes it to disk and puts the document in the
  // target's place. On failure it raises OutputFileError; the target is then
  // as it was, and Discard still cleans up.
  void Complete();

  // Drops the document: the target stays as it was (written in place: it is
  // emptied, so it never looks complete). Never raises.
  void Discard() noexcept;

 private:
  void Flush();
  // Waits until the writer thread, if any, has written every block; raises
  // OutputFileError when one failed.
  void WaitForWriter();
  // Appends `text` to the buffer, each line feed as CR LF.
  void AppendText(std::string_view text);
  // Room for `bytes` more bytes after the used_ ones: where they go.
  char* Room(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) Grow(bytes);
    return buffer_.data() + used_;
  }
  void Grow(std::size_t bytes);
  // Appends `text` to the buffer as it is.
  void Put(std::string_view text);

  static constexpr std::size_t kBufferSize = 64 * 1024;
  // Output past the thread policy's write_behind_from_bytes is handed to a
  // writer thread in blocks of its write_block_bytes; smaller outputs never
  // start one (threads/thread_policy.h).

  platform::ReplacementFile file_;
  // The bytes not yet written to the file are the first used_ of buffer_; it
  // is kept longer than that, so that a line is copied in without growing it.
  std::string buffer_;
  std::size_t used_ = 0;
  std::uint64_t flushed_ = 0;            // bytes handed over: the offset where buffer_ starts
  std::size_t flush_at_ = kBufferSize;   // buffer_ is handed over once it holds this much
  std::unique_ptr<BlockWriter> writer_;  // writes the blocks of a large output
};

}  // namespace tuvo
