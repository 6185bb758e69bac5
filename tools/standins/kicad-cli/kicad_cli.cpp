// Stand-in for kicad-cli: names the KiCad version it stands in for.
#include "lumenstack/console.h"

#ifdef _WIN32
int wmain() {
#else
int main() {
#endif
  lumenstack::writeStandardOutput("10.0.5\n");
  return 0;
}
