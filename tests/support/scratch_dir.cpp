/*
 * Gives a test its own folder and plain file access inside it. The folder is made on construction
 * and removed on destruction, so paths from File lead nowhere once the object is gone.
 */
#include "support/scratch_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "support/test_paths.h"

namespace tuvo::testing {

ScratchDir::ScratchDir() : path_(MakeTempFolder("tuvo-test-")) {}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // With an error code, a file that cannot be removed does not throw out of the destructor, which
  // would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::File(const std::string& name) const { return Utf8(path_ / FsPath(name)); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Binary mode keeps CRLF line ends as they are on Windows.
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();  // UTF-8 on Windows too
    names.emplace_back(name.begin(), name.end());
  }
  // A directory iterator gives no fixed order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tuvo::testing
