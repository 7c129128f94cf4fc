// The .xls reader behind the spreadsheet port: Excel 97-2003 workbooks (BIFF8)
// and Excel 5.0/95 workbooks (BIFF5) in a compound file, whatever the file's
// extension.
//
// Opening reads the file, takes the "Workbook" (or "Book") stream out of the
// compound file and reads the workbook globals, shared strings included. The
// active sheet is indexed when it is taken: 8 bytes for each cell with a value,
// the records themselves staying in the stream, decoded when a cell is read.
// Memory is about twice the file's size at most while opening and about the
// size of the workbook stream afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/spreadsheet_port.h"

namespace tuvo::xls {

// Largest file read (a limit protecting memory; kTooLarge above it).
inline constexpr std::uint64_t kMaxFileSize = 512ull << 20;

// Opens the workbook in `bytes`; `name` names it in descriptions.
std::unique_ptr<Workbook> OpenXlsWorkbookFromBytes(std::span<const std::uint8_t> bytes,
                                                   const std::string& name);

// Opens the .xls workbook at `path`. Raises SpreadsheetError: kCannotOpen when
// the file cannot be read, kNotAWorkbook when it is no Excel workbook,
// kEncrypted for a password-protected workbook (also an encrypted .xlsx, which
// is a compound file too), kUnsupported for formats before Excel 5.0, kCorrupt
// for a damaged file, kTooLarge past kMaxFileSize.
std::unique_ptr<Workbook> OpenXlsWorkbook(const std::string& path);

}  // namespace tuvo::xls
