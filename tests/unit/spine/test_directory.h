// Real files for the tests that ask the file system: a fresh directory under the system's temporary
// directory, removed with its content at the end. Names are UTF-8 text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumenstack::testing {

class TestDirectory {
 public:
  TestDirectory();
  TestDirectory(const TestDirectory&) = delete;
  TestDirectory& operator=(const TestDirectory&) = delete;
  ~TestDirectory();

  // Absolute, in the host's form.
  [[nodiscard]] const std::string& path() const { return path_; }
  // The directory's path, the host separator, and `relative` (whose parts are separated by "/") with
  // its separators in the host form: what the launcher prints for the entry.
  [[nodiscard]] std::string entry(std::string_view relative) const;
  // Each creates missing parent directories.
  void createFile(std::string_view relative) const;
  void createDirectory(std::string_view relative) const;

 private:
  std::filesystem::path root_;
  std::string path_;
};

// The process's current directory, changed for the life of the object.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path);
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory();

 private:
  std::filesystem::path previous_;
};

[[nodiscard]] std::filesystem::path fromUtf8(std::string_view text);
[[nodiscard]] std::string toUtf8(const std::filesystem::path& path);

}  // namespace lumenstack::testing
