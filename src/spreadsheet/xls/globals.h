// The workbook globals substream of a BIFF5/BIFF8 workbook stream: the part
// before the first sheet that lists the sheets (BoundSheet8), the window that
// names the active sheet (Window1), the date system (1904), the code page of
// 8-bit strings (CODEPAGE), the number formats (FORMAT, XF) and the shared
// string table (SST). An encrypted workbook (FILEPASS) is refused here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "spreadsheet/cell_text/cell_text.h"
#include "spreadsheet/xls/shared_string_table.h"

namespace tuvo::xls {

enum class BiffVersion { kBiff5, kBiff8 };

// The sheet types of BoundSheet8.dt.
enum class SheetKind : std::uint8_t {
  kWorksheet = 0,  // a worksheet or a dialog sheet (the sheet's WsBool tells them apart)
  kMacroSheet = 1,
  kChart = 2,
  kVbaModule = 6,
};

// A sheet as the workbook globals list it (a BoundSheet8 record).
struct BoundSheet {
  std::u16string name;
  std::uint32_t bof_offset = 0;  // of the sheet's BOF record in the workbook stream
  std::uint8_t kind = 0;         // BoundSheet8.dt, see SheetKind
};

struct WorkbookGlobals {
  BiffVersion version = BiffVersion::kBiff8;
  std::vector<BoundSheet> sheets;  // every sheet in tab order, hidden ones included
  std::uint32_t active_tab = 0;    // Window1.itabCur of the first window; 0 without one
  bool date1904 = false;
  std::uint16_t code_page = 1252;
  // What each XF's number format makes of a number, by XF index.
  std::vector<cell_text::NumberFormatKind> xf_number_kinds;
  SharedStringTable strings;
};

// Reads the globals from the start of `stream`. `file` names the file in
// descriptions. Raises kEncrypted for FILEPASS, kUnsupported for formats
// older than BIFF5 and kCorrupt for damaged records.
WorkbookGlobals ReadGlobals(std::span<const std::uint8_t> stream, const std::string& file);

// The BIFF version of a BOF record's data; raises kUnsupported for one older
// than BIFF5 or unknown, naming `where`.
BiffVersion BiffVersionOf(const Record& bof, const std::string& where);

}  // namespace tuvo::xls
