// The Win32 environment, which GetEnvironmentVariableW reads (the C runtime's copy is not consulted).
#include <windows.h>

#include "lumenstack/text.h"
#include "test_environment.h"

namespace lumenstack::testing {

void setTestEnvironment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}
void unsetTestEnvironment(const std::string& name) { SetEnvironmentVariableW(widen(name).c_str(), nullptr); }

}  // namespace lumenstack::testing
