// Writes the hostile workbooks into a folder, for measuring by hand:
//   write_hostile_workbooks DIR [NAME...]
#include <cstdio>
#include <string>
#include <vector>

#include "support/hostile_workbooks.h"
#include "support/scratch_dir.h"

// Goes through the same shape list as the budget test, writes those selected by name and prints
// each path once its file is written.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_hostile_workbooks DIR [NAME...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  // With DIR alone, argc is 2, so the range is empty and every shape is selected.
  const std::vector<std::string> names(argv + 2, argv + argc);
  for (const auto& shape : tuvo::testing::HostileWorkbooks()) {
    bool wanted = names.empty();
    // Names match whole and without the extension, as in "ods_repeats_inside".
    for (const auto& name : names) wanted = wanted || name == shape.name;
    if (!wanted) continue;
    const std::string path = dir + "/" + shape.name + shape.extension;
    tuvo::testing::WriteWholeFile(path, shape.bytes());
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
