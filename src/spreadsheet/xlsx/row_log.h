// The rows of a sheet as the fast path read them while it counted the used
// range, kept for the conversion that follows, so that the sheet part is
// inflated and parsed once instead of twice. Rows come back exactly as they
// were appended (cells, formats, stored values, the order cells were set in).
// The first rows are kept in memory (16 MB unless the package limits say
// otherwise); the rest go to an unnamed temporary file (in TMPDIR, else
// /tmp), so memory does not grow with the sheet. A failure to write or read the file raises
// std::runtime_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/files.h"
#include "spreadsheet/xlsx/sheet_row.h"

namespace tuvo::xlsx {

class RowLog {
 public:
  static constexpr std::size_t kMemoryBytes = 16u << 20;

  // Keeps up to `memory_bytes` in memory.
  explicit RowLog(std::size_t memory_bytes = kMemoryBytes) : memory_bytes_(memory_bytes) {}
  ~RowLog();
  RowLog(const RowLog&) = delete;
  RowLog& operator=(const RowLog&) = delete;

  void Append(const SheetRow& row);
  // Ends appending; rows are read from the first on.
  void Finish();
  // Ends appending with `failure`, which reading raises after the last row
  // (a failure keeping the rows met where the rows break off).
  void FinishWithFailure(std::exception_ptr failure);

  // The next row into `row`; false after the last (or the failure the rows
  // were finished with). Rewind starts again.
  bool Next(SheetRow& row) { return reader_.Next(row); }
  void Rewind() { reader_.Rewind(); }

  // Whether a row appended held a formula without a stored result.
  bool holds_uncomputed_formulas() const { return holds_uncomputed_formulas_; }

  // A read position of its own over the finished rows: the rows, and the
  // failure after them, exactly as Next gives them. Readers share nothing
  // but the log, which must outlive them and take no more rows.
  class Reader {
   public:
    explicit Reader(const RowLog& log) : log_(&log) {}
    // The next row into `row`; false after the last (or the failure).
    bool Next(SheetRow& row);
    // The number of the next row, without reading it; false after the last
    // (or the failure). Pass moves on to the row after it.
    bool Peek(std::int32_t& number);
    void Pass();
    void Rewind();

   private:
    // Makes `needed` bytes of the file from read_offset_ on available; false
    // at its end.
    bool FillReadBuffer(std::size_t needed);
    // The next row's bytes (its length first), or nullptr after the last.
    const char* NextBytes();

    const RowLog* log_;
    std::size_t memory_offset_ = 0;
    std::uint64_t file_offset_ = 0;  // of the first byte after read_buffer_
    std::string read_buffer_;        // file bytes not yet parsed, from read_offset_
    std::size_t read_offset_ = 0;
  };

  // The bytes the rows take, in memory and in the file.
  std::uint64_t bytes() const { return memory_.size() + file_size_; }

 private:
  void Spill();

  std::size_t memory_bytes_;
  std::string memory_;           // the first rows, up to memory_bytes_
  platform::ScratchFile file_;   // holds the rest, once created
  std::string pending_;          // bytes not yet written to the file
  std::uint64_t file_size_ = 0;  // bytes written to the file

  std::string encoded_;         // one row being encoded
  std::exception_ptr failure_;  // raised after the last row
  bool holds_uncomputed_formulas_ = false;
  Reader reader_{*this};  // Next's
};

}  // namespace tuvo::xlsx
