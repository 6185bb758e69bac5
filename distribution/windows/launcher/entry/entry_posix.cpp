#include <string>
#include <vector>

#include "main.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return lumenstack::launcherMain(arguments);
}
