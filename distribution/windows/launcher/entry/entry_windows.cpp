// Windows entry: wmain receives the command line as UTF-16; everything above works in UTF-8.
#include <string>
#include <vector>

#include "lumenstack/text.h"
#include "main.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(lumenstack::narrow(argv[i]));
  return lumenstack::launcherMain(arguments);
}
