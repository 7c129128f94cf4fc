// Runs the real tuvo-cli (TUVO_CLI_PATH) through the shell under a Chinese
// locale and collects its exit status, standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tuvo::testing {

struct CliOutcome {
  int status;
  std::string out;
  std::string err;
};

// `args` is shell text: quote paths ('...'). `locale`: LC_ALL for the run.
inline CliOutcome RunCli(const ScratchDir& dir, const std::string& args,
                         const std::string& locale = "zh_CN.UTF-8") {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string command = "LANG= LC_MESSAGES= LC_ALL=" + locale + " " +
                              std::string(TUVO_CLI_PATH) + " " + args + " >'" + out + "' 2>'" +
                              err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadWholeFile(out).value_or(""),
          ReadWholeFile(err).value_or("")};
}

// The lines of `text`, each without its line feed.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace tuvo::testing
