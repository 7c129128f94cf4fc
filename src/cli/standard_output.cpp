/*
 * Turns the state of an output stream into a system error number, that number into a warning to
 * show, and keeps a mark inside the stream so that a failure already reported can be recognised.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <string>

#include "engine/causes.h"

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
  // Cleared so that a number found after a failed flush does not come from an earlier call.
  errno = 0;
  out.flush();
  if (!out.fail()) return 0;
  return errno != 0 ? errno : EIO;
}

Warning StandardOutputFault(Language language, int error) {
  Cause cause = Cause::kOutputFailed;
  if (error == ENOSPC || error == EFBIG) cause = Cause::kOutputDiskFull;
#ifdef EDQUOT
  if (error == EDQUOT) cause = Cause::kOutputDiskFull;
#endif
  if (error == EPIPE) cause = Cause::kOutputNoReader;
  DetailFacts facts;
  facts.output = language == Language::kEnglish ? "- (standard output)" : "-（标准输出）";
  return {FirstLine(cause), std::string(CodeText(cause)), DetailText(language, cause, facts)};
}

bool MarkFailureReported(std::ostream& out) {
  // A slot not yet used reads 0, so the first call for a stream returns false and later ones true.
  long& reported = out.iword(ReportedSlot());
  const bool before = reported != 0;
  reported = 1;
  return before;
}

}  // namespace tuvo::cli
