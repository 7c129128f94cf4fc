#include "engine/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tuvo {
namespace {

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

OutputFile::~OutputFile() {
  if (is_open()) CloseKeepingWritten();
}

void OutputFile::Open(const std::string& path, const std::string& workbook_path) {
  path_ = path;
  writer_.reset();
  buffer_.clear();
  flushed_ = 0;
  flush_at_ = kBufferSize;
  close_failed_ = false;
  // Opened without O_TRUNC first: a path naming the workbook itself must not
  // lose a byte (another reader of the workbook might still be reading it).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    throw OutputFileError("cannot open the output file '" + path +
                          "' for writing: " + ErrorText(error));
  }
  struct stat file_stat {};
  struct stat workbook_stat {};
  if (::fstat(fd, &file_stat) != 0) {
    const int error = errno;
    ::close(fd);
    throw OutputFileError("cannot open the output file '" + path +
                          "' for writing: " + ErrorText(error));
  }
  if (::stat(workbook_path.c_str(), &workbook_stat) == 0 &&
      workbook_stat.st_dev == file_stat.st_dev && workbook_stat.st_ino == file_stat.st_ino) {
    ::close(fd);
    throw OutputFileError("the output file '" + path + "' is the workbook being converted ('" +
                          workbook_path + "'); it was left as it was");
  }
  regular_file_ = S_ISREG(file_stat.st_mode);
  if (regular_file_ && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    throw OutputFileError("cannot truncate the output file '" + path + "': " + ErrorText(error));
  }
  fd_ = fd;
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
    buffer_.resize(start);
    AppendText(first);
    AppendText(second);
    AppendText(third);
  }
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= flush_at_) Flush();
}

void OutputFile::OverwriteAt(std::uint64_t offset, std::string_view bytes) {
  if (offset >= flushed_ && offset - flushed_ + bytes.size() <= buffer_.size()) {
    buffer_.replace(static_cast<std::size_t>(offset - flushed_), bytes.size(), bytes);
    return;
  }
  Flush();
  WaitForWriter();
  WriteAll(bytes.data(), bytes.size(), static_cast<std::int64_t>(offset));
}

void OutputFile::Complete() {
  Flush();
  WaitForWriter();
  writer_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    close_failed_ = true;
    Fail("close", errno);
  }
}

void OutputFile::Empty() {
  writer_.reset();  // blocks not yet written are dropped
  buffer_.clear();
  if (is_open()) {
    const bool truncated = !regular_file_ || ::ftruncate(fd_, 0) == 0;
    const int error = errno;
    CloseFd();
    if (!truncated) Fail("empty", error);
  } else if (close_failed_) {
    close_failed_ = false;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const int error = errno;
    if (fd < 0) Fail("empty", error);
    ::close(fd);
  }
}

std::string OutputFile::CloseKeepingWritten() noexcept {
  if (!is_open()) return {};
  try {
    Flush();
    WaitForWriter();
    CloseFd();
    return {};
  } catch (const std::exception& flush_error) {
    std::string cause = flush_error.what();
    try {
      Empty();
    } catch (const std::exception& empty_error) {
      cause += "; ";
      cause += empty_error.what();
    }
    CloseFd();
    return cause;
  }
}

void OutputFile::Flush() {
  if (buffer_.empty()) return;
  const std::size_t size = buffer_.size();
  if (writer_ == nullptr && flushed_ + size < kWriterThreshold) {
    WriteAll(buffer_.data(), size, -1);
    buffer_.clear();
  } else {
    if (writer_ == nullptr) {
      writer_ = std::make_unique<BlockWriter>(fd_);
      flush_at_ = kBlockSize;
    }
    // buffer_ comes back empty: a buffer already written, or a new one.
    if (const int error = writer_->Write(buffer_); error != 0) Fail("write", error);
    buffer_.reserve(kBlockSize + 1024);
  }
  flushed_ += size;
}

void OutputFile::WaitForWriter() {
  if (writer_ == nullptr) return;
  if (const int error = writer_->Drain(); error != 0) Fail("write", error);
}

void OutputFile::WriteAll(const char* data, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    const ssize_t written = offset < 0 ? ::write(fd_, data, size)
                                       : ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write", errno);
    }
    if (written == 0) Fail("write", ENOSPC);
    data += written;
    size -= static_cast<std::size_t>(written);
    if (offset >= 0) offset += written;
  }
}

void OutputFile::Fail(std::string_view action, int error) const {
  throw OutputFileError("cannot " + std::string(action) + " the output file '" + path_ +
                        "': " + ErrorText(error));
}

void OutputFile::CloseFd() noexcept {
  writer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace tuvo
