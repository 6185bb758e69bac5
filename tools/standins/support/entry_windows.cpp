/*
 * Converts each wide argument after the program name through lumenstack::narrow, then calls
 * standInMain.
 */
#include <string>
#include <vector>

#include "lumenstack/text.h"
#include "standin_entry.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(lumenstack::narrow(argv[i]));
  return standInMain(arguments);
}
