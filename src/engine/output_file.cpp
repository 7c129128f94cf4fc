#include "engine/output_file.h"

#include <algorithm>
#include <cstring>

#include "threads/thread_policy.h"

namespace tuvo {

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Open(const std::string& path, const std::string& workbook_path) {
  writer_.reset();
  buffer_.clear();
  used_ = 0;
  flushed_ = 0;
  flush_at_ = kBufferSize;
  file_.Create(path, workbook_path);
}

void OutputFile::Grow(std::size_t bytes) {
  buffer_.resize(std::max(used_ + bytes, flush_at_ + 1024));
}

namespace {

// Copies `text` to `out` and returns the end of the copy.
char* CopyTo(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

void OutputFile::Put(std::string_view text) {
  CopyTo(Room(text.size()), text);
  used_ += text.size();
}

void OutputFile::AppendText(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
       lf = text.find('\n', start)) {
    Put(text.substr(start, lf - start));
    Put("\r\n");
    start = lf + 1;
  }
  Put(text.substr(start));
}

void OutputFile::WriteLine(std::string_view text) {
  AppendText(text);
  Put("\r\n");
  if (used_ >= flush_at_) Flush();
}

void OutputFile::WriteLine(std::string_view first, std::string_view second,
                           std::string_view third) {
  // The common case: the three parts copied as they are into room made once,
  // then looked through for a line feed once; a line holding one is written
  // again the long way over the same room.
  const std::size_t length = first.size() + second.size() + third.size();
  char* const start = Room(length + 2);
  char* const end = CopyTo(CopyTo(CopyTo(start, first), second), third);
  if (std::memchr(start, '\n', length) != nullptr) {
    AppendText(first);
    AppendText(second);
    AppendText(third);
    Put("\r\n");
  } else {
    end[0] = '\r';
    end[1] = '\n';
    used_ += length + 2;
  }
  if (used_ >= flush_at_) Flush();
}

void OutputFile::OverwriteAt(std::uint64_t offset, std::string_view bytes) {
  if (offset >= flushed_ && offset - flushed_ + bytes.size() <= used_) {
    CopyTo(buffer_.data() + static_cast<std::size_t>(offset - flushed_), bytes);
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
  used_ = 0;
  file_.Discard();
}

void OutputFile::Flush() {
  if (used_ == 0) return;
  const std::size_t size = used_;
  const ThreadPolicy& policy = CurrentThreadPolicy();
  if (writer_ == nullptr && flushed_ + size < policy.write_behind_from_bytes) {
    file_.Write(buffer_.data(), size);
  } else {
    if (writer_ == nullptr) {
      writer_ = std::make_unique<BlockWriter>(file_);
      flush_at_ = policy.write_block_bytes;
    }
    // buffer_ comes back as a buffer already written, its bytes to be
    // written over (room that needs no growing), or a new one.
    buffer_.resize(size);
    writer_->Write(buffer_);
  }
  used_ = 0;
  flushed_ += size;
}

void OutputFile::WaitForWriter() {
  if (writer_ == nullptr) return;
  writer_->Drain();
}

}  // namespace tuvo
