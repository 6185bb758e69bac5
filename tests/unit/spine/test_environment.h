// Setting the test process's own environment, which the launcher's code reads through
// lumenstack/environment.h.
#pragma once

#include <string>

namespace lumenstack::testing {

void setTestEnvironment(const std::string& name, const std::string& value);
void unsetTestEnvironment(const std::string& name);

}  // namespace lumenstack::testing
