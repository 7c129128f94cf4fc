// A write that fails reports an error instead of ending the process: a file
// grown past the size limit (`ulimit -f`) or a pipe whose reader has gone
// makes the write fail, and the program says so. Called once at start-up.
#pragma once

namespace tuvo::platform {

void IgnoreWriteSignals();

}  // namespace tuvo::platform
