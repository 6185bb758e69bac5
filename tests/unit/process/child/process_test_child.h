// The helper child of the process tests: it reports what it received, in forms a test can compare
// exactly, and behaves as asked (exit status, interleaved writes, sleeping, relaying).
#pragma once

#include <string>
#include <vector>

namespace lumenstack::testing {

// The arguments after the program name, as the C runtime split them.
int childMain(std::vector<std::string> arguments);
// The arguments after the program name as CommandLineToArgvW splits the command line (Windows); empty
// elsewhere, where there is no command line to split.
std::vector<std::string> shellSplitArguments();
// Writes zero bytes to standard output with one system call (WriteFile; write).
void writeNothing();
// How the child was created (Windows): "console-window 0|1" and "error-mode N"; empty elsewhere.
std::string creationReport();

}  // namespace lumenstack::testing
