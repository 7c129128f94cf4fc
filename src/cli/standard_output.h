// Standard output checked as a file is: a document, report or cell listing
// that could not be written there in full (a full disk, /dev/full, a pipe
// whose reader has gone) fails the run with its cause, exit status 1, never
// a success with a cut text.
#pragma once

#include <ostream>

#include "engine/ui_port.h"

namespace tuvo::cli {

// Flushes `out`. Returns 0 when everything written to it so far went out,
// else the system's error number of the write that failed (EIO when none
// was left).
int FlushStandardOutput(std::ostream& out);

// The warning of a write to standard output that failed with `error`, as a
// file's failed write is shown: the fault's text, its code
// ("output-disk-full", "output-no-reader", "output-failed") and detail.
Warning StandardOutputFault(Language language, int error);

// Marks `out` as having had its failure reported, and tells whether it had.
bool MarkFailureReported(std::ostream& out);

}  // namespace tuvo::cli
