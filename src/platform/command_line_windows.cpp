/*
 * Brings UTF-8 text into and out of a Windows program. Arguments come from the UTF-16 command
 * line; std::cout and std::cerr write through a stream buffer that settles once, when it is built,
 * whether it feeds a console, converts text or passes raw bytes. Text collects in that buffer
 * until Flush hands it to Write, holding back a character cut at the end. The console event
 * handler builds a buffer of its own on standard error and ends the process from there.
 */
#include <windows.h>
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "platform/command_line.h"
#include "platform/replacement_file.h"
#include "platform/windows_text.h"

namespace tuvo::platform {
namespace {

// Where a standard stream's bytes go: a console, or a file or pipe.
class StandardStreamBuffer : public std::streambuf {
 public:
  StandardStreamBuffer(DWORD which, bool raw) : handle_(GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               GetConsoleMode(handle_, &mode) != 0;
    // Raw applies only to a file or pipe: a console gets UTF-16 even when raw output was asked
    // for.
    raw_ = raw && !console_;
    code_page_ = GetConsoleOutputCP();
    if (code_page_ == 0) code_page_ = GetACP();
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  // The last chance for buffered bytes: sync also writes an unfinished sequence that overflow
  // would have kept back.
  ~StandardStreamBuffer() override { sync(); }

 protected:
  // Runs when the buffer is full. Flush(false) leaves at most three bytes in it, so there is room
  // for c afterwards.
  int_type overflow(int_type c) override {
    if (!Flush(false)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Flush(true) ? 0 : -1; }

 private:
  // Writes out the buffer; a UTF-8 sequence cut at its end waits for the
  // rest unless `all`.
  bool Flush(bool all) {
    std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    std::size_t keep = 0;
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with the bytes present. With a buffer ending in E4 B8, at stops just behind E4,
    // length is 3 and only 2 bytes are there, so keep is 2.
    if (!raw_ && !all) {
      std::size_t at = bytes.size();
      for (int back = 0; at > 0 && back < 3 && (Byte(bytes[at - 1]) & 0xC0) == 0x80; ++back) --at;
      if (at > 0) {
        const unsigned lead = Byte(bytes[at - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (bytes.size() - (at - 1) < length) keep = bytes.size() - (at - 1);
      }
    }
    const bool ok = Write(bytes.substr(0, bytes.size() - keep));
    // Must come after Write, since bytes still views this buffer. setp puts the write position
    // back to the start, so pbump has to step over the kept bytes. This happens after a failed
    // Write too: the bytes it was given are dropped, not tried again.
    std::memmove(buffer_, bytes.data() + bytes.size() - keep, keep);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(keep));
    return ok;
  }

  static unsigned Byte(char c) { return static_cast<unsigned char>(c); }

  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (raw_) return WriteBytes(bytes);
    const std::wstring wide = Widen(bytes);
    if (console_) {
      for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const auto n = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
        // The console may take fewer units than offered, so the loop moves on by written; a count
        // of 0 ends it as a failure, as it would otherwise never finish.
        if (!WriteConsoleW(handle_, wide.data() + at, n, &written, nullptr) || written == 0) {
          return false;
        }
        at += written;
      }
      return true;
    }
    std::wstring lines;
    lines.reserve(wide.size() + wide.size() / 16);
    for (const wchar_t c : wide) {
      if (c == L'\n') lines += L'\r';
      lines += c;
    }
    // The first call only measures. The length is passed explicitly, so n counts no terminating
    // null and none gets into the output.
    const int n = WideCharToMultiByte(code_page_, 0, lines.data(), static_cast<int>(lines.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(code_page_, 0, lines.data(), static_cast<int>(lines.size()), text.data(), n,
                        nullptr, nullptr);
    return WriteBytes(text);
  }

  bool WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      const auto n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!WriteFile(handle_, bytes.data(), n, &written, nullptr) || written == 0) return false;
      bytes.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
  bool raw_ = false;
  UINT code_page_ = 0;
  char buffer_[16384];
};

// Filled before the handler is registered, because Windows runs the handler on a thread of its own
// at any moment after that.
std::string g_interrupt_message;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // Straight to the handle: the streams may be in use on another thread.
      StandardStreamBuffer err(STD_ERROR_HANDLE, false);
      // The flush is needed here: TerminateProcess runs no destructors, so text still in err would
      // be lost.
      std::ostream(&err) << '\n' << g_interrupt_message << '\n' << std::flush;
      // Ends every thread at once; the system closes the files, and a
      // replacement file, marked for deletion, goes with its handle.
      EmptyFileWrittenInPlace();
      TerminateProcess(GetCurrentProcess(), 1);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
  // One block holds both the pointers and the strings, so a single call frees it, and only after
  // the loop has converted them.
  LocalFree(wide);
  return args;
}

void PrepareStandardStreams(bool raw_output) {
  // The C library's streams, if anything uses them, pass bytes unchanged.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Static, because the streams keep only a pointer to their buffer and go on using it after this
  // call.
  static StandardStreamBuffer out(STD_OUTPUT_HANDLE, raw_output);
  static StandardStreamBuffer err(STD_ERROR_HANDLE, false);
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&err);
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool HasConsoleOfItsOwn() {
  // A console opened for the program has it as its only process; one that
  // a command prompt shares has the prompt too.
  DWORD processes[2] = {};
  // The call returns the full number of processes even when the array is too small, so two slots
  // are enough: 3 means shared, and 0, a failure, also gives false.
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey() {
  // Drops keys typed earlier, which _getwch would otherwise take at once.
  FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
  _getwch();
}

void EndOnConsoleInterrupt(const std::string& message) {
  g_interrupt_message = message;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tuvo::platform
