#include "platform/write_signals.h"

namespace tuvo::platform {

// Windows raises no signal for a failing write.
void IgnoreWriteSignals() {}

}  // namespace tuvo::platform
