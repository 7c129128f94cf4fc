// A command-line program's start: its arguments as UTF-8 (on Windows taken
// from the UTF-16 command line, as main's arguments lose every character that
// the ANSI code page lacks), and standard output and error that pass bytes
// through unchanged (no CR added before LF on Windows), with UTF-8 text
// shown as such in a Windows console.
#pragma once

#include <string>
#include <vector>

namespace tuvo::platform {

// The arguments after the program name.
std::vector<std::string> Arguments(int argc, char** argv);
// Sets up standard output and error as above; call once, first.
void PrepareStandardStreams();
// Whether standard error is a terminal (or a Windows console).
bool StandardErrorIsTerminal();

}  // namespace tuvo::platform
