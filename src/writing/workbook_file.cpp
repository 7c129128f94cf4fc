#include "writing/workbook_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "platform/replacement_file.h"

namespace tuvo::writing {
namespace {

namespace fs = std::filesystem;

// A name for libxlsxwriter's file in the folder for temporary files, removed
// with this object.
class ScratchWorkbook {
 public:
  ScratchWorkbook() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    std::random_device random;
    path_ = folder / ("tuvo-workbook-" + std::to_string(random()) + ".xlsx");
  }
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

std::optional<std::string> WriteWorkbookFile(const std::string& path, const WorkbookWriter& write) {
  platform::ReplacementFile target;
  target.Create(path, {});
  const ScratchWorkbook scratch;
  if (std::optional<std::string> failure = write(scratch.narrow())) return failure;
  std::ifstream made(scratch.path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(made), std::istreambuf_iterator<char>()};
  if (!made && !made.eof()) return std::string("the workbook written could not be read back");
  target.Write(bytes.data(), bytes.size());
  target.Commit();
  return std::nullopt;
}

}  // namespace tuvo::writing
