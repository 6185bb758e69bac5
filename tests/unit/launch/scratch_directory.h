// A fresh directory under the system's temporary folder for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "launch/launch_nonce.h"

namespace lumenstack::testing {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    // The folder name takes a newly drawn nonce, so tests running at the same time get separate
    // folders.
    path_ = std::filesystem::temp_directory_path() / ("lumenstack-launch-test-" + drawLaunchNonce().value());
    std::filesystem::create_directories(path_);
  }
  // Copying is deleted because two owners would each remove the same folder.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  // The error_code overload reports failures instead of throwing, so a folder that cannot be
  // removed never makes the destructor throw.
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string path() const { return path_.string(); }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace lumenstack::testing
