// Runs a fuzz target without libFuzzer: every file named on the command line
// (or found in a named folder) is fed whole, and so are its prefixes, so that
// every truncation of a real file is parsed too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Number of prefixes fed per file, spread evenly over its length, plus every
// prefix of the first 64 bytes (headers).
constexpr std::size_t kPrefixes = 64;

void Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  const std::size_t n = bytes.size();
  for (std::size_t len = 0; len < std::min<std::size_t>(n, 64); ++len)
    LLVMFuzzerTestOneInput(bytes.data(), len);
  const std::size_t step = std::max<std::size_t>(1, n / kPrefixes);
  for (std::size_t len = 64; len < n; len += step) LLVMFuzzerTestOneInput(bytes.data(), len);
  LLVMFuzzerTestOneInput(bytes.data(), n);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> found;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) found.push_back(entry.path());
      }
      std::sort(found.begin(), found.end());
      for (const auto& f : found) {
        Replay(f);
        ++files;
      }
    } else if (std::filesystem::is_regular_file(arg)) {
      Replay(arg);
      ++files;
    }
  }
  std::printf("replayed %zu files\n", files);
  return 0;
}
