// The entry of a stand-in program that takes its arguments as UTF-8: the support library holds wmain
// (Windows) and main (POSIX), and each such stand-in defines standInMain.
#pragma once

#include <string>
#include <vector>

int standInMain(const std::vector<std::string>& arguments);
