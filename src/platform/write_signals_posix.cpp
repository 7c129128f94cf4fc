/*
 * Ignores both signals process-wide, so write fails with EPIPE or EFBIG.
 */
#include <csignal>

#include "platform/write_signals.h"

namespace tuvo::platform {

void IgnoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tuvo::platform
