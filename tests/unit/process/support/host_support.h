// What the process and probe tests need from the host they run on: the path form of the target, and
// setting the test process's own environment, which its children inherit.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace lumenstack::testing {

#ifdef _WIN32
inline constexpr bool onWindows = true;
#else
inline constexpr bool onWindows = false;
#endif

// A path of the build machine as the program under test sees it: "/a/b" is "Z:\a\b" under Wine.
[[nodiscard]] inline std::string hostPath(std::string_view unixPath) {
  if (!onWindows) return std::string(unixPath);
  std::string path = "Z:";
  for (char c : unixPath) path.push_back(c == '/' ? '\\' : c);
  return path;
}

void setTestEnvironment(const std::string& name, const std::string& value);
void unsetTestEnvironment(const std::string& name);

// Sets a variable for the life of the object, then unsets it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
    setTestEnvironment(name_, value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() { unsetTestEnvironment(name_); }

 private:
  std::string name_;
};

}  // namespace lumenstack::testing
