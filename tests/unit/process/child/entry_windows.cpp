// Windows: the C runtime's split arrives in wmain; CommandLineToArgvW splits the same command line again,
// so one run checks the quoting against both readers.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "lumenstack/text.h"
#include "process_test_child.h"

namespace lumenstack::testing {

std::vector<std::string> shellSplitArguments() {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; split != nullptr && i < count; ++i) arguments.push_back(narrow(split[i]));
  LocalFree(split);
  return arguments;
}

void writeNothing() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "", 0, &written, nullptr);
}

std::string creationReport() {
  return "console-window " + std::to_string(GetConsoleWindow() != nullptr ? 1 : 0) + "\nerror-mode " +
         std::to_string(GetErrorMode()) + "\n";
}

}  // namespace lumenstack::testing

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(lumenstack::narrow(argv[i]));
  return lumenstack::testing::childMain(arguments);
}
