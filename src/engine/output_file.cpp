/*
 * Collects lines in buffer_ and hands them over in blocks, by direct writes at first and through a
 * BlockWriter once the output is large. flushed_ is the document offset of buffer_'s first byte,
 * which tells whether a position is still in memory. Open starts a fresh document, WriteLine
 * extends it, OverwriteAt patches it, and Complete or Discard ends it.
 */
#include "engine/output_file.h"

#include <cstring>

#include "threads/thread_policy.h"

namespace tuvo {

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Open(const std::string& path, const std::string& workbook_path) {
  writer_.reset();
  buffer_.clear();
  flushed_ = 0;
  flush_at_ = kBufferSize;
  file_.Create(path, workbook_path);
  buffer_.reserve(kBufferSize + 1024);
}

void OutputFile::AppendText(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', start)) {
    buffer_.append(text.substr(start, lf - start));
    buffer_.append("\r\n");
    start = lf + 1;
  }
  buffer_.append(text.substr(start));
}

void OutputFile::WriteLine(std::string_view text) {
  AppendText(text);
  buffer_.append("\r\n");
  if (buffer_.size() >= flush_at_) Flush();
}

void OutputFile::WriteLine(std::string_view first, std::string_view second,
                           std::string_view third) {
  // The common case: the three parts copied as they are, then looked through
  // for a line feed once; a line holding one is written again the long way.
  const std::size_t start = buffer_.size();
  buffer_.append(first);
  buffer_.append(second);
  buffer_.append(third);
  if (std::memchr(buffer_.data() + start, '\n', buffer_.size() - start) != nullptr) {
    // Takes back the raw copies so that AppendText can add them again with CR LF; earlier lines,
    // before start, stay.
    buffer_.resize(start);
    AppendText(first);
    AppendText(second);
    AppendText(third);
  }
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= flush_at_) Flush();
}

void OutputFile::OverwriteAt(std::uint64_t offset, std::string_view bytes) {
  // A range wholly in buffer_ is patched there: with flushed_ at 65536, offset 65600 is index 64.
  // Otherwise the writer must be idle before WriteAt touches the file.
  if (offset >= flushed_ && offset - flushed_ + bytes.size() <= buffer_.size()) {
    buffer_.replace(static_cast<std::size_t>(offset - flushed_), bytes.size(), bytes);
    return;
  }
  Flush();
  WaitForWriter();
  file_.WriteAt(offset, bytes.data(), bytes.size());
}

void OutputFile::Complete() {
  Flush();
  // Draining raises a failed block's error before Commit can put the document in place.
  WaitForWriter();
  writer_.reset();
  file_.Commit();
}

void OutputFile::Discard() noexcept {
  writer_.reset();  // blocks not yet written are dropped
  buffer_.clear();
  file_.Discard();
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  const std::size_t size = buffer_.size();
  const ThreadPolicy& policy = CurrentThreadPolicy();
  // Once a writer exists, later blocks must go through it too, or they could overtake queued ones.
  if (writer_ == nullptr && flushed_ + size < policy.write_behind_from_bytes) {
    file_.Write(buffer_.data(), size);
    buffer_.clear();
  } else {
    if (writer_ == nullptr) {
      writer_ = std::make_unique<BlockWriter>(file_);
      flush_at_ = policy.write_block_bytes;
    }
    // buffer_ comes back empty: a buffer already written, or a new one.
    writer_->Write(buffer_);
    buffer_.reserve(flush_at_ + 1024);
  }
  flushed_ += size;
}

void OutputFile::WaitForWriter() {
  if (writer_ == nullptr) return;
  writer_->Drain();
}

}  // namespace tuvo
