/*
 * Hands the child's arguments after the program name to childMain, and gives the Windows hooks
 * their POSIX forms: no second split, no creation report, and a zero-byte write().
 */
#include <unistd.h>

#include "process_test_child.h"

namespace lumenstack::testing {
std::vector<std::string> shellSplitArguments() { return {}; }
void writeNothing() { (void)write(STDOUT_FILENO, "", 0); }
std::string creationReport() { return {}; }
}  // namespace lumenstack::testing

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return lumenstack::testing::childMain(arguments);
}
