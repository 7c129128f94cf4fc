// A command-line program's start: its arguments as UTF-8 (on Windows taken
// from the UTF-16 command line, as main's arguments lose every character that
// the ANSI code page lacks), and standard output and error that carry the
// program's UTF-8 text to whatever reads them.
#pragma once

#include <string>
#include <vector>

namespace tuvo::platform {

// The arguments after the program name.
std::vector<std::string> Arguments(int argc, char** argv);

// Sets up std::cout and std::cerr; call once, after std::ios::sync_with_stdio
// and before anything is written. On Linux bytes pass
// unchanged. On Windows text to a console is written as UTF-16
// (WriteConsoleW), whatever the console's code page; text redirected to a
// file or pipe is turned into the console's output code page (936 on a
// Chinese Windows; the ANSI code page where there is no console), each line
// feed as CR LF, so that `type`, Notepad and other programs read it. With
// `raw_output` standard output passes its bytes unchanged instead (a
// document written there, JSON, which is UTF-8); standard error is text.
void PrepareStandardStreams(bool raw_output = false);
// Whether standard error is a terminal (or a Windows console).
bool StandardErrorIsTerminal();

#ifdef _WIN32
// Whether the program runs in a console of its own, one that Windows opened
// for it (started from Explorer), which closes as soon as it ends.
bool HasConsoleOfItsOwn();
// Waits for a key pressed in the console.
void WaitForKey();
// Ctrl+C, Ctrl+Break, the console window closed, the user logging off: the
// program writes `message` and a line end to standard error and ends at once
// with exit status 1. The document being written goes with it: a replacement
// file is marked for deletion from its creation, one written in place is
// emptied (replacement_file.h).
void EndOnConsoleInterrupt(const std::string& message);
#endif

}  // namespace tuvo::platform
