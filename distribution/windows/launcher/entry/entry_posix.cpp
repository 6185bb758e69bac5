#include <csignal>
#include <string>
#include <vector>

#include "main.h"

int main(int argc, char** argv) {
  // A closed or broken standard output makes the document's write fail, which is ignored, as on
  // Windows; it must not end the process. Children get the default disposition back when started.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return lumenstack::launcherMain(arguments);
}
