#include "cli/standard_output.h"

#include <cerrno>
#include <string>

#include "engine/messages.h"

namespace tuvo::cli {
namespace {

// The stream's slot for "its failure was reported".
int ReportedSlot() {
  static const int slot = std::ios_base::xalloc();
  return slot;
}

}  // namespace

int FlushStandardOutput(std::ostream& out) {
  if (out.fail()) return errno != 0 ? errno : EIO;
  errno = 0;
  out.flush();
  if (!out.fail()) return 0;
  return errno != 0 ? errno : EIO;
}

Warning StandardOutputFault(Language language, int error) {
  std::string key = "output-failed";
  if (error == ENOSPC || error == EFBIG) key = "output-disk-full";
#ifdef EDQUOT
  if (error == EDQUOT) key = "output-disk-full";
#endif
  if (error == EPIPE) key = "output-no-reader";
  messages::DetailFacts facts;
  facts.output = language == Language::kEnglish ? "- (standard output)" : "-（标准输出）";
  return {std::string(messages::kFault), std::string(messages::CodeOf(key)),
          messages::Detail(language, key, facts)};
}

bool MarkFailureReported(std::ostream& out) {
  long& reported = out.iword(ReportedSlot());
  const bool before = reported != 0;
  reported = 1;
  return before;
}

}  // namespace tuvo::cli
