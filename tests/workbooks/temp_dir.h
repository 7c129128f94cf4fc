// A folder of its own for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace tuvo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Writes `bytes` to `path`, replacing the file.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of `path`.
std::string ReadFile(const std::string& path);

}  // namespace tuvo::test
