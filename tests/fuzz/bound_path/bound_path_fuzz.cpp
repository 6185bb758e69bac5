// Arbitrary relative paths into readBoundFile against a small fixed tree with links inside and outside
// the root. The promises checked beyond not crashing:
// - a path is refused as unsafe exactly when a plain model of the path rules says so, with its %q form;
// - only the tree's known files are ever read, with their exact bytes and digest, and they always are;
// - every other outcome is one of the named errors, naming the path as written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>

#include "lumenstack/sha256.h"
#include "lumenstack/text.h"
#include "manifest/bound_file.h"

namespace lumenstack {
namespace {

namespace fs = std::filesystem;

void require(bool promise) {
  if (!promise) std::abort();
}

// Relative path => content, for every path that must read successfully.
const std::map<std::string, std::string, std::less<>> readable = {
    {"share/m.json", "manifest"},
    {"alias/m.json", "manifest"},  // a directory link to share, inside the root
    {"..cache/x", "cache"},
    {"sub/deeper/f", "deep"},
};

struct Tree {
  fs::path base;
  std::string root;
  Tree() {
    std::random_device random;
    base = fs::temp_directory_path() / ("lumenstack-bound-path-fuzz-" + std::to_string(random()));
    const fs::path r = base / "root";
    for (const auto& [relative, content] : readable) {
      if (relative.starts_with("alias/")) continue;
      fs::create_directories((r / relative).parent_path());
      std::ofstream(r / relative, std::ios::binary) << content;
    }
    fs::create_directories(base / "outside");
    std::ofstream(base / "outside" / "o.json", std::ios::binary) << "outside";
    fs::create_directory_symlink(r / "share", r / "alias");
    fs::create_directory_symlink(base / "outside", r / "escape");
    fs::create_symlink(r / "share" / "m.json", r / "share" / "link.json");
    fs::create_symlink(r / "loop", r / "loop");
    root = r.string();
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }
};

Tree* tree = nullptr;

bool modelSaysUnsafe(std::string_view path) {
  if (path.empty() || path.find('\\') != std::string_view::npos) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." || segment.find(':') != std::string_view::npos) {
      return true;
    }
    if (end == path.size()) return false;
    start = end + 1;
  }
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumenstack::tree = new lumenstack::Tree();
  std::atexit([] { delete lumenstack::tree; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  if (size > 512) return 0;
  const std::string path(reinterpret_cast<const char*>(data), size);
  const Result<FileContent> got = readBoundFile(tree->root, path);

  const std::string unsafe = "manifest path is unsafe: " + lumenstack::quoted(path);
  require(modelSaysUnsafe(path) == (!got && got.error().message() == unsafe));

  const auto known = readable.find(path);
  require((known != readable.end()) == got.has_value());
  if (got) {
    require(got->bytes == known->second);
    require(got->digest == sha256Text(known->second));
    return 0;
  }
  const std::string& message = got.error().message();
  require(message == unsafe || message.starts_with("resolve manifest parent: ") ||
          message == "manifest path leaves the install root" ||
          message == "required package file is missing or not regular: " + path);
  return 0;
}
