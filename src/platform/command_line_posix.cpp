/*
 * Hands over the arguments as they come and leaves the standard streams alone; only the terminal
 * check asks the system.
 */
#include <unistd.h>

#include "platform/command_line.h"

namespace tuvo::platform {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void PrepareStandardStreams(bool) {}

bool StandardErrorIsTerminal() { return ::isatty(2) == 1; }

}  // namespace tuvo::platform
