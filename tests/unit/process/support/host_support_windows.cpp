// The Win32 environment block, which children started without an explicit list inherit.
#include <windows.h>

#include "host_support.h"
#include "lumenstack/text.h"

namespace lumenstack::testing {

void setTestEnvironment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}
void unsetTestEnvironment(const std::string& name) { SetEnvironmentVariableW(widen(name).c_str(), nullptr); }

}  // namespace lumenstack::testing
