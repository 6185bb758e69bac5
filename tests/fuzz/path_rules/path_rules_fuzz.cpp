// Two paths (the input after its first byte, cut at the first NUL) through the lexical path rules, in
// the Windows flavour when the first byte is odd and the POSIX flavour otherwise. Promises:
// - clean is idempotent;
// - when rel(base, target) exists, join(base, rel) is clean(target) (letter case aside: rel compares
//   without it and join keeps the base's spelling; a bare share and its root are one place);
// - isWithin(root, path) agrees with a slow element-by-element reference, so it never says "inside"
//   for a path that climbs out of the root after cleaning or differs from it in more than letter case.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "lumenstack/path.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

using fuzz::require;

struct SplitPath {
  std::string volume;
  bool rooted = false;
  std::vector<std::string> elements;  // without empty and "." elements
};

template <class Rules>
SplitPath splitCleaned(std::string_view path) {
  const std::string cleaned = Rules::clean(path);
  SplitPath out;
  out.volume = std::string(Rules::volumeName(cleaned));
  const std::string_view rest = std::string_view(cleaned).substr(out.volume.size());
  // A bare share ("\\host\share") is the root of that share.
  out.rooted = rest.empty() ? out.volume.size() > 2 : Rules::isSeparator(rest[0]);
  std::string element;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || Rules::isSeparator(rest[i])) {
      if (!element.empty() && element != ".") out.elements.push_back(element);
      element.clear();
    } else {
      element.push_back(rest[i]);
    }
  }
  return out;
}

// Inside when volume and rootedness match, the root's elements begin the path's (letter case aside),
// and nothing after them climbs.
template <class Rules>
bool referenceIsWithin(std::string_view root, std::string_view path) {
  const SplitPath r = splitCleaned<Rules>(root);
  const SplitPath p = splitCleaned<Rules>(path);
  if (!equalsIgnoringAsciiCase(r.volume, p.volume) || r.rooted != p.rooted) return false;
  if (p.elements.size() < r.elements.size()) return false;
  for (std::size_t i = 0; i < p.elements.size(); ++i) {
    if (i < r.elements.size() ? !equalsIgnoringAsciiCase(r.elements[i], p.elements[i]) : p.elements[i] == "..") {
      return false;
    }
  }
  return true;
}

struct Windows {
  static std::string clean(std::string_view p) { return winpath::clean(p); }
  static std::string_view volumeName(std::string_view p) { return winpath::volumeName(p); }
  static bool isSeparator(char c) { return winpath::isSeparator(c); }
  static std::string join(std::string_view a, std::string_view b) { return winpath::join({a, b}); }
  static std::optional<std::string> rel(std::string_view a, std::string_view b) { return winpath::rel(a, b); }
  static bool isWithin(std::string_view a, std::string_view b) { return winpath::isWithin(a, b); }
};

struct Posix {
  static std::string clean(std::string_view p) { return posixpath::clean(p); }
  static std::string_view volumeName(std::string_view p) { return posixpath::volumeName(p); }
  static bool isSeparator(char c) { return posixpath::isSeparator(c); }
  static std::string join(std::string_view a, std::string_view b) { return posixpath::join({a, b}); }
  static std::optional<std::string> rel(std::string_view a, std::string_view b) { return posixpath::rel(a, b); }
  static bool isWithin(std::string_view a, std::string_view b) { return posixpath::isWithin(a, b); }
};

// clean keeps a bare share as written (\\host\share); it is one place with its root (\\host\share\).
template <class Rules>
std::string rootSpelling(std::string cleaned) {
  if (cleaned.size() > 2 && Rules::volumeName(cleaned).size() == cleaned.size()) cleaned += '\\';
  return cleaned;
}

template <class Rules>
void check(std::string_view base, std::string_view target) {
  for (const std::string_view path : {base, target}) {
    const std::string once = Rules::clean(path);
    require(Rules::clean(once) == once);
  }
  if (const std::optional<std::string> relative = Rules::rel(base, target)) {
    require(equalsIgnoringAsciiCase(rootSpelling<Rules>(Rules::join(base, *relative)),
                                    rootSpelling<Rules>(Rules::clean(target))));
  }
  require(Rules::isWithin(base, target) == referenceIsWithin<Rules>(base, target));
}

}  // namespace
}  // namespace lumenstack

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack;
  if (size == 0 || size > 1024) return 0;
  const std::string_view paths = fuzz::asText(data + 1, size - 1);
  const std::size_t nul = paths.find('\0');
  const std::string_view base = paths.substr(0, nul);
  const std::string_view target = nul == std::string_view::npos ? std::string_view() : paths.substr(nul + 1);
  if (data[0] % 2 == 1) {
    check<Windows>(base, target);
  } else {
    check<Posix>(base, target);
  }
  return 0;
}
