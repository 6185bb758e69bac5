/*
 * Provides the test helpers for the file system. One is a scratch directory with a random name
 * under the system temporary directory, removed with all its content when the object is destroyed.
 * The other switches the process's current directory and restores it on destruction. Paths cross
 * between UTF-8 strings and std::filesystem::path through u8string, so non-ASCII names keep their
 * bytes on every host.
 */
#include "test_directory.h"

#include <fstream>
#include <random>

#include "lumenstack/path.h"

namespace lumenstack::testing {

std::filesystem::path fromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TestDirectory::TestDirectory() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so the loop draws another number
  // until it makes a fresh directory. A real failure throws instead.
  do {
    root_ = base / ("lumenstack-spine-" + std::to_string(random()));
  } while (!std::filesystem::create_directory(root_));
  root_ = std::filesystem::absolute(root_).lexically_normal();
  path_ = toUtf8(root_);
}

TestDirectory::~TestDirectory() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TestDirectory::entry(std::string_view relative) const {
  std::string out = path_;
  out.push_back(hostpath::separator);
  for (const char c : relative) out.push_back(c == '/' ? hostpath::separator : c);
  return out;
}

void TestDirectory::createFile(std::string_view relative) const {
  const std::filesystem::path file = root_ / fromUtf8(relative);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "design\n";
}

void TestDirectory::createDirectory(std::string_view relative) const {
  std::filesystem::create_directories(root_ / fromUtf8(relative));
}

// previous_ is captured in the initialiser list, before the change, so the destructor can go back
// to it.
CurrentDirectory::CurrentDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(fromUtf8(path));
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace lumenstack::testing
