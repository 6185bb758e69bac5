/*
 * Hands every argument after the program name to standInMain unchanged.
 */
#include <string>
#include <vector>

#include "standin_entry.h"

int main(int argc, char** argv) { return standInMain(std::vector<std::string>(argv + 1, argv + argc)); }
