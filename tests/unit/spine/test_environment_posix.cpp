/*
 * Sets, with overwrite, or removes variables in the process environment through POSIX setenv and
 * unsetenv.
 */
#include <cstdlib>

#include "test_environment.h"

namespace lumenstack::testing {

void setTestEnvironment(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void unsetTestEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace lumenstack::testing
