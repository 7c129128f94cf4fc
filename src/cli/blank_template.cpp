/*
 * Builds an empty .xlsx for one invoice layout and delivers it to the path asked for.
 * libxlsxwriter is called through a table of function pointers and writes to a scratch file; the
 * finished bytes are then read back and handed to a replacement file, which is committed only
 * after the library has closed its workbook without error. Library calls have to run in the order
 * create, fill, close, because closing ends the life of the workbook and its sheet. The name
 * lookups in between translate names, numbers and kinds through the same layout table that shapes
 * the sheet.
 */
#include "cli/blank_template.h"

#include <xlsxwriter.h>

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "engine/messages.h"
#include "engine/utf8.h"
#include "platform/files.h"
#include "platform/replacement_file.h"

namespace tuvo::cli {
namespace {

// The libxlsxwriter functions a template is written with. On Linux the
// library is loaded when the first template is written, not when tuvo-cli
// starts: linked, it and libminizip would cost every conversion their
// loading and relocation (about a million instructions, an eighth of a
// one-row conversion). The Windows build links it statically.
#define TUVO_XLSXWRITER_FUNCTIONS(X) \
  X(workbook_new)                    \
  X(workbook_add_worksheet)          \
  X(workbook_add_format)             \
  X(workbook_close)                  \
  X(format_set_num_format)           \
  X(format_set_bold)                 \
  X(worksheet_write_string)          \
  X(worksheet_set_column)            \
  X(worksheet_write_comment)         \
  X(worksheet_freeze_panes)          \
  X(lxw_strerror)

// Each member takes the name and exact pointer type of a library function, so calls through the
// table are checked like direct ones. decltype does not evaluate its operand, so the table alone
// makes no link-time reference to the library.
struct XlsxWriter {
#define TUVO_XLSXWRITER_MEMBER(name) decltype(&::name) name = nullptr;
  TUVO_XLSXWRITER_FUNCTIONS(TUVO_XLSXWRITER_MEMBER)
#undef TUVO_XLSXWRITER_MEMBER
};

// The library's functions, loaded once; null with `error` set when they
// cannot be.
const XlsxWriter* LoadXlsxWriter(std::string* error) {
#if defined(_WIN32)
  (void)error;
  static const XlsxWriter functions = [] {
    XlsxWriter linked;
#define TUVO_XLSXWRITER_LINKED(name) linked.name = &::name;
    TUVO_XLSXWRITER_FUNCTIONS(TUVO_XLSXWRITER_LINKED)
#undef TUVO_XLSXWRITER_LINKED
    return linked;
  }();
  return &functions;
#else
  // Outlives the single run of the loader below, so a second call after a failure still has the
  // text to report. It must be declared first, since the loader assigns to it.
  static std::string failure;
  static const XlsxWriter* const loaded = []() -> const XlsxWriter* {
    // RTLD_NOW binds the library's own references here, so an unresolved one is reported as a load
    // failure instead of ending the process at a later call. The handle is not closed, which keeps
    // the pointers valid until the process ends.
    void* library = dlopen(TUVO_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      failure = std::string("libxlsxwriter could not be loaded: ") + dlerror();
      return nullptr;
    }
    static XlsxWriter functions;
// One missing function fails the whole load: the lambda returns null at once, so no caller gets a
// partly filled table.
#define TUVO_XLSXWRITER_LOADED(name)                                           \
  functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (functions.name == nullptr) {                                             \
    failure = std::string(TUVO_XLSXWRITER_SONAME " has no function ") + #name; \
    return nullptr;                                                            \
  }
    TUVO_XLSXWRITER_FUNCTIONS(TUVO_XLSXWRITER_LOADED)
#undef TUVO_XLSXWRITER_LOADED
    return &functions;
  }();
  if (loaded == nullptr) *error = failure;
  return loaded;
#endif
}

// The width of `text` in character cells: a Chinese character takes two.
double DisplayWidth(std::u16string_view text) {
  double width = 0;
  // Units from U+1100 up count as two cells, so a header of four Chinese characters measures 8 and
  // "No" measures 2.
  for (const char16_t c : text) width += c < 0x1100 ? 1.0 : 2.0;
  return width;
}

// The header's width plus 4 is the starting point; the role can only raise it, and no column ends
// up narrower than 10. `column` counts from 1 and indexes the layout's arrays unshifted.
double ColumnWidth(const TemplateLayout& layout, int column) {
  double width = DisplayWidth(layout.header_texts[column]) + 4;
  switch (layout.roles[column]) {
    case ColumnRole::kTaxNumber:
      width = std::max(width, 22.0);  // 18 to 20 characters
      break;
    case ColumnRole::kCode:
    case ColumnRole::kText:
      // The byte limit sets a width that is capped at 30: a limit of 40 gives 16, and 96 or more
      // gives 30. A header needing more than 30 still gets its full width.
      width = std::max(width, std::min(30.0, layout.limits[column] / 4.0 + 6));
      break;
    default:
      break;
  }
  return std::max(width, 10.0);
}

}  // namespace

std::optional<InvoiceKind> KindNamed(std::string_view name) {
  const TemplateLayout* layout = FindLayoutByName(name);
  if (layout == nullptr) return std::nullopt;
  return layout->kind;
}

std::string_view KindName(InvoiceKind kind) { return LayoutOf(kind).command_name; }

// Names and numbers are gathered side by side in one pass and joined at the end. The last layout,
// recognised by its pointer, puts ", or " after its name, which leads into the numbers, and
// nothing after its number.
std::string KindNames() {
  std::string names;
  std::string numbers;
  for (const TemplateLayout* layout : Layouts()) {
    const bool last = layout == Layouts().back();
    const std::string_view separator = last ? ", or " : ", ";
    names += std::string(layout->command_name) + std::string(separator);
    numbers += std::to_string(static_cast<int>(layout->kind)) + (last ? "" : ", ");
  }
  return names + numbers;
}

namespace {

namespace fs = std::filesystem;

// A name for libxlsxwriter's file in the folder for temporary files, removed
// with this object.
class ScratchWorkbook {
 public:
  // Only chooses a name; the file appears when the library writes it. Without a temporary folder
  // `folder` is empty and the name is relative to the current directory.
  ScratchWorkbook() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    std::random_device random;
    path_ = folder / ("tuvo-template-" + std::to_string(random()) + ".xlsx");
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor. A file that
  // was not created yet is no error, which covers the early returns.
  ~ScratchWorkbook() {
    std::error_code error;
    fs::remove(path_, error);
  }
  ScratchWorkbook(const ScratchWorkbook&) = delete;
  ScratchWorkbook& operator=(const ScratchWorkbook&) = delete;
  // The name as the C library's fopen takes it (the ANSI code page on Windows).
  std::string narrow() const { return path_.string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

std::optional<std::string> WriteBlankTemplate(InvoiceKind kind, const std::string& path,
                                              const AddRows& add_rows) {
  // The target first: a path that cannot take a file is refused before anything is written.
  platform::ReplacementFile target;
  target.Create(path, {});
  // Locals are destroyed in reverse order, so the stream `made` is closed before this object
  // removes the file; Windows would otherwise refuse the removal.
  const ScratchWorkbook scratch;
  const TemplateLayout& layout = LayoutOf(kind);
  std::string load_failure;
  const XlsxWriter* const lxw = LoadXlsxWriter(&load_failure);
  if (lxw == nullptr) return load_failure;
  lxw_workbook* workbook = lxw->workbook_new(scratch.narrow().c_str());
  if (workbook == nullptr) return std::string("the workbook could not be created");
  lxw_worksheet* sheet = lxw->workbook_add_worksheet(workbook, ToUtf8(layout.title).c_str());
  lxw_format* text_format = lxw->workbook_add_format(workbook);
  lxw->format_set_num_format(text_format, "@");
  lxw_format* header_format = lxw->workbook_add_format(workbook);
  lxw->format_set_bold(header_format);
  lxw->format_set_num_format(header_format, "@");

  lxw->worksheet_write_string(sheet, 0, 0, ToUtf8(layout.title).c_str(), header_format);
  // The layout counts rows from 1 and the library from 0: a header in row 3 is written to row 2.
  const auto header_row = static_cast<lxw_row_t>(layout.header_row - 1);
  for (int column = 1; column <= layout.columns; ++column) {
    const auto col = static_cast<lxw_col_t>(column - 1);
    const ColumnRole role = layout.roles[column];
    const bool identifier = role == ColumnRole::kTaxNumber || role == ColumnRole::kCode;
    // The column's format applies to cells without one of their own, including those filled in
    // later. The other roles pass null and keep the default format.
    lxw->worksheet_set_column(sheet, col, col, ColumnWidth(layout, column),
                              identifier ? text_format : nullptr);
    lxw->worksheet_write_string(sheet, header_row, col, ToUtf8(layout.header_texts[column]).c_str(),
                                header_format);
    const std::string note =
        messages::ColumnNote(column == layout.name_column, layout.limits[column], role);
    lxw->worksheet_write_comment(sheet, header_row, col, note.c_str());
  }
  // The library wants the first row that scrolls, counted from 0. That equals the header row
  // counted from 1, so it goes in unshifted: 3 freezes rows 1 to 3. Column 0 freezes no columns.
  lxw->worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(layout.header_row), 0);
  // Runs last so that added rows meet a finished template. The callback must not keep either
  // pointer, because the close below frees both.
  if (add_rows) add_rows(workbook, sheet);
  // The library assembles and writes the file here, and frees the workbook whether or not that
  // succeeds.
  const lxw_error error = lxw->workbook_close(workbook);
  if (error != LXW_NO_ERROR) return std::string(lxw->lxw_strerror(error));
  std::ifstream made(scratch.path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
  // A stream that could not be opened has its fail flag set without the end-of-file flag.
  if (!made && !made.eof()) return std::string("the workbook written could not be read back");
  target.Write(bytes.data(), bytes.size());
  target.Commit();
  return std::nullopt;
}

// Gives an empty string when the library cannot be loaded; the reason for that is dropped. `error`
// is cast unchecked, so it has to be a value the library returned.
std::string XlsxWriterErrorText(int error) {
  std::string load_failure;
  const XlsxWriter* const lxw = LoadXlsxWriter(&load_failure);
  return lxw == nullptr ? std::string()
                        : std::string(lxw->lxw_strerror(static_cast<lxw_error>(error)));
}

}  // namespace tuvo::cli
