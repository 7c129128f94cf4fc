/*
 * Ties a temporary folder to the lifetime of a TempDir, and writes and reads whole files in binary
 * mode, throwing runtime_error when a file cannot be opened.
 */
#include "workbooks/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "support/test_paths.h"

namespace tuvo::test {

TempDir::TempDir() : path_(tuvo::testing::Utf8(tuvo::testing::MakeTempFolder("tuvo-test-"))) {}

TempDir::~TempDir() {
  // Given an error code, remove_all reports file system errors through it instead of throwing; an
  // exception leaving this destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(tuvo::testing::FsPath(path_), ignored);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(tuvo::testing::FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(tuvo::testing::FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tuvo::test
