// A fresh folder for one test's files, removed with everything in it when the
// test ends; and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::testing {

class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` (UTF-8) inside the folder, as UTF-8 text.
  std::string File(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The names (UTF-8) of the files and folders in `folder`, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// The whole content of `path` (UTF-8), or nothing when it cannot be read (missing).
std::optional<std::string> ReadWholeFile(const std::string& path);
// Creates or replaces `path` with `bytes`.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tuvo::testing
