#include "main.h"

#include "lumenstack/console.h"

namespace lumenstack {

Status run(const std::vector<std::string>&) { return fail("launcher not built yet"); }

int launcherMain(const std::vector<std::string>& arguments) {
  const Status status = run(arguments);
  if (status) return 0;
  writeStandardError("Lumenstack startup error: " + status.error().message() + "\n");
  return launcherFailureStatus;
}

}  // namespace lumenstack
