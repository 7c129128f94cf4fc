// Paths in tests, the same on Linux and Windows: the program takes paths as
// UTF-8 text, while std::filesystem::path and the file streams take a narrow
// string in the ANSI code page on Windows, so tests go through these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tuvo::testing {

inline std::filesystem::path FsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// A new, empty folder in the system's folder for temporary files, named
// `prefix` and a random suffix.
inline std::filesystem::path MakeTempFolder(std::string_view prefix) {
  static std::mt19937_64 random{std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        base / (std::string(prefix) + std::to_string(random() % 1000000000000u));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) return folder;
  }
  throw std::runtime_error("cannot create a temporary folder in " + Utf8(base));
}

}  // namespace tuvo::testing
