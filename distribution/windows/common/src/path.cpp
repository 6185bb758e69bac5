// Both lexical path flavours share one implementation, parameterised by its rules, so that the Windows
// and POSIX results differ only where the rules do: separators, volume names, and the few Windows
// guards against turning a relative path into a drive or device path.
#include "lumenstack/path.h"

#include <string>

#include "lumenstack/text.h"

namespace lumenstack {
namespace {

struct Flavour {
  char separator;
  bool windows;
};

constexpr Flavour windowsFlavour{'\\', true};
constexpr Flavour posixFlavour{'/', false};

bool isWindowsSeparator(char c) { return c == '\\' || c == '/'; }

bool isSeparatorOf(const Flavour& f, char c) { return f.windows ? isWindowsSeparator(c) : c == '/'; }

// Length of a UNC volume: up to (not including) the second separator after `prefixLength`.
std::size_t uncLength(std::string_view path, std::size_t prefixLength) {
  int count = 0;
  for (std::size_t i = prefixLength; i < path.size(); ++i) {
    if (isWindowsSeparator(path[i]) && ++count == 2) return i;
  }
  return path.size();
}

// True when `path` starts with `prefix` (letter case ignored, any separator matching any separator) and
// the prefix ends at a separator or at the end.
bool hasPrefixFold(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (isWindowsSeparator(prefix[i])) {
      if (!isWindowsSeparator(path[i])) return false;
    } else if (asciiUpper(prefix[i]) != asciiUpper(path[i])) {
      return false;
    }
  }
  return path.size() == prefix.size() || isWindowsSeparator(path[prefix.size()]);
}

// "C:", "\\host\share", "\\.\UNC\host\share", and the device forms "\\.\X", "\\?\X", "\??\X".
std::size_t windowsVolumeLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return 2;
  if (path.empty() || !isWindowsSeparator(path[0])) return 0;
  if (hasPrefixFold(path, R"(\\.\UNC)")) return uncLength(path, 8);
  if (hasPrefixFold(path, R"(\\.)") || hasPrefixFold(path, R"(\\?)") || hasPrefixFold(path, R"(\??)")) {
    if (path.size() == 3) return 3;
    // The device name after the prefix belongs to the volume, so "\\?\C:\" keeps its last separator.
    for (std::size_t i = 4; i < path.size(); ++i) {
      if (isWindowsSeparator(path[i])) return i;
    }
    return path.size();
  }
  if (path.size() >= 2 && isWindowsSeparator(path[1])) return uncLength(path, 2);
  return 0;
}

std::size_t volumeLength(const Flavour& f, std::string_view path) { return f.windows ? windowsVolumeLength(path) : 0; }

std::string fromSlashOf(const Flavour& f, std::string_view path) {
  std::string out(path);
  if (f.windows) {
    for (char& c : out) {
      if (c == '/') c = '\\';
    }
  }
  return out;
}

// The output of clean, remembering whether it still spells a prefix of its input: the Windows guards
// apply only to rewritten paths.
class CleanBuffer {
 public:
  explicit CleanBuffer(std::string_view input) : input_(input) {}
  void append(char c) {
    if (!rewritten_ && (text_.size() >= input_.size() || input_[text_.size()] != c)) rewritten_ = true;
    text_.push_back(c);
  }
  std::size_t size() const { return text_.size(); }
  char at(std::size_t i) const { return text_[i]; }
  void truncate(std::size_t size) { text_.resize(size); }
  void prepend(std::string_view prefix) { text_.insert(0, prefix); }
  bool rewritten() const { return rewritten_; }
  const std::string& text() const { return text_; }

 private:
  std::string_view input_;
  std::string text_;
  bool rewritten_ = false;
};

// Keeps a cleaned relative Windows path from reading as something else: "a\..\c:" must not become the
// drive "c:", and "\a\..\??\c:\x" must not become the device path "\??\c:\x".
void guardWindowsResult(CleanBuffer& out) {
  if (!out.rewritten()) return;
  for (const char c : out.text()) {
    if (isWindowsSeparator(c)) break;
    if (c == ':') {
      out.prepend(".\\");
      return;
    }
  }
  const std::string& t = out.text();
  if (t.size() >= 3 && isWindowsSeparator(t[0]) && t[1] == '?' && t[2] == '?') out.prepend("\\.");
}

std::string cleanWith(const Flavour& f, std::string_view original) {
  const std::size_t volumeSize = volumeLength(f, original);
  const std::string_view path = original.substr(volumeSize);
  const auto isSep = [&](char c) { return isSeparatorOf(f, c); };
  if (path.empty()) {
    // A bare UNC volume stays as it is; "C:" is the current directory of drive C.
    if (volumeSize > 1 && isSep(original[0]) && isSep(original[1])) return fromSlashOf(f, original);
    return std::string(original) + ".";
  }
  const bool rooted = isSep(path[0]);
  const std::size_t n = path.size();
  CleanBuffer out(path);
  std::size_t r = 0;
  std::size_t dotdot = 0;  // where ".." can no longer remove an element
  if (rooted) {
    out.append(f.separator);
    r = dotdot = 1;
  }
  while (r < n) {
    if (isSep(path[r])) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || isSep(path[r + 1]))) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSep(path[r + 2]))) {
      r += 2;
      if (out.size() > dotdot) {
        std::size_t w = out.size() - 1;
        while (w > dotdot && !isSep(out.at(w))) --w;
        out.truncate(w);
      } else if (!rooted) {
        if (out.size() > 0) out.append(f.separator);
        out.append('.');
        out.append('.');
        dotdot = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && out.size() != 0)) out.append(f.separator);
      for (; r < n && !isSep(path[r]); ++r) out.append(path[r]);
    }
  }
  if (out.size() == 0) out.append('.');
  if (f.windows && volumeSize == 0) guardWindowsResult(out);
  return fromSlashOf(f, std::string(original.substr(0, volumeSize)) + out.text());
}

std::string dirWith(const Flavour& f, std::string_view path) {
  const std::size_t volumeSize = volumeLength(f, path);
  std::size_t end = path.size();
  while (end > volumeSize && !isSeparatorOf(f, path[end - 1])) --end;
  const std::string directory = cleanWith(f, path.substr(volumeSize, end - volumeSize));
  const std::string volume(path.substr(0, volumeSize));
  if (directory == "." && volumeSize > 2) return volume;  // a bare UNC share
  return volume + directory;
}

std::string baseWith(const Flavour& f, std::string_view path) {
  if (path.empty()) return ".";
  while (!path.empty() && isSeparatorOf(f, path.back())) path.remove_suffix(1);
  path.remove_prefix(volumeLength(f, path));
  std::size_t start = path.size();
  while (start > 0 && !isSeparatorOf(f, path[start - 1])) --start;
  path.remove_prefix(start);
  if (path.empty()) return std::string(1, f.separator);
  return std::string(path);
}

// Windows joining never lets separators of two parts meet into a UNC prefix ("\" + "\host") and keeps
// a drive-relative "C:" + "f" as "C:f".
std::string joinWindows(std::initializer_list<std::string_view> parts) {
  std::string joined;
  char last = '\0';
  for (std::string_view part : parts) {
    if (joined.empty()) {
      // The first non-empty part is taken unchanged.
    } else if (isWindowsSeparator(last)) {
      while (!part.empty() && isWindowsSeparator(part.front())) part.remove_prefix(1);
      if (joined.size() == 1 && part.starts_with("??") && (part.size() == 2 || isWindowsSeparator(part[2]))) {
        joined += ".\\";
      }
    } else if (last == ':') {
      // Drive-relative: no separator added.
    } else {
      joined.push_back('\\');
      last = '\\';
    }
    if (!part.empty()) {
      joined.append(part);
      last = part.back();
    }
  }
  if (joined.empty()) return "";
  return cleanWith(windowsFlavour, joined);
}

std::string joinPosix(std::initializer_list<std::string_view> parts) {
  std::string joined;
  bool started = false;
  for (std::string_view part : parts) {
    if (!started && part.empty()) continue;
    if (started) joined.push_back('/');
    joined.append(part);
    started = true;
  }
  if (!started) return "";
  return cleanWith(posixFlavour, joined);
}

std::optional<std::string> relWith(const Flavour& f, std::string_view basePath, std::string_view targetPath) {
  const std::string_view baseVolume = basePath.substr(0, volumeLength(f, basePath));
  const std::string_view targetVolume = targetPath.substr(0, volumeLength(f, targetPath));
  const std::string cleanBase = cleanWith(f, basePath);
  const std::string cleanTarget = cleanWith(f, targetPath);
  if (equalsIgnoringAsciiCase(cleanTarget, cleanBase)) return ".";
  std::string_view base = std::string_view(cleanBase).substr(baseVolume.size());
  const std::string_view target = std::string_view(cleanTarget).substr(targetVolume.size());
  if (base == ".") {
    base = "";
  } else if (base.empty() && baseVolume.size() > 2) {
    base = f.windows ? "\\" : "/";  // a bare UNC share is the root of that share
  }
  const bool baseRooted = !base.empty() && base[0] == f.separator;
  const bool targetRooted = !target.empty() && target[0] == f.separator;
  if (baseRooted != targetRooted || !equalsIgnoringAsciiCase(baseVolume, targetVolume)) return std::nullopt;

  // Advance both to their first differing elements.
  std::size_t b0 = 0, bi = 0, t0 = 0, ti = 0;
  for (;;) {
    while (bi < base.size() && base[bi] != f.separator) ++bi;
    while (ti < target.size() && target[ti] != f.separator) ++ti;
    if (!equalsIgnoringAsciiCase(target.substr(t0, ti - t0), base.substr(b0, bi - b0))) break;
    if (bi < base.size()) ++bi;
    if (ti < target.size()) ++ti;
    b0 = bi;
    t0 = ti;
  }
  if (base.substr(b0, bi - b0) == "..") return std::nullopt;  // cannot know the name to climb back into
  if (b0 == base.size()) return std::string(target.substr(t0));
  std::string out = "..";
  for (std::size_t i = b0; i < base.size(); ++i) {
    if (base[i] == f.separator) (out += f.separator) += "..";
  }
  if (t0 != target.size()) (out += f.separator) += target.substr(t0);
  return out;
}

}  // namespace

namespace winpath {
bool isSeparator(char c) { return isWindowsSeparator(c); }
std::string_view volumeName(std::string_view path) { return path.substr(0, windowsVolumeLength(path)); }
bool isAbs(std::string_view path) {
  const std::size_t volumeSize = windowsVolumeLength(path);
  if (volumeSize == 0) return false;
  if (isWindowsSeparator(path[0]) && isWindowsSeparator(path[1])) return true;  // UNC and device paths
  return path.size() > volumeSize && isWindowsSeparator(path[volumeSize]);
}
std::string clean(std::string_view path) { return cleanWith(windowsFlavour, path); }
std::string dir(std::string_view path) { return dirWith(windowsFlavour, path); }
std::string base(std::string_view path) { return baseWith(windowsFlavour, path); }
std::string join(std::initializer_list<std::string_view> parts) { return joinWindows(parts); }
std::optional<std::string> rel(std::string_view base, std::string_view target) {
  return relWith(windowsFlavour, base, target);
}
std::string fromSlash(std::string_view path) { return fromSlashOf(windowsFlavour, path); }

std::string verbatim(std::string_view path) {
  if (!isAbs(path)) return std::string(path);
  const std::string_view volume = volumeName(path);
  if (volume.size() == 2 && volume[1] == ':') return R"(\\?\)" + clean(path);
  // "\\.\", "\\?\" and "\??\" name devices or are verbatim already; "\\.host\share" is a share.
  if (volume.size() < 3) return std::string(path);  // "\\" alone names no share
  const bool device = (volume[2] == '.' || volume[2] == '?') && (volume.size() == 3 || isWindowsSeparator(volume[3]));
  if (device) return std::string(path);
  return R"(\\?\UNC)" + clean(path).substr(1);  // "\\host\share\a" => "\\?\UNC\host\share\a"
}

std::string fromVerbatim(std::string_view path) {
  constexpr std::string_view prefix = R"(\\?\)";
  constexpr std::string_view uncPrefix = R"(\\?\UNC\)";
  if (path.starts_with(uncPrefix)) return R"(\\)" + std::string(path.substr(uncPrefix.size()));
  if (!path.starts_with(prefix)) return std::string(path);
  const std::string_view rest = path.substr(prefix.size());
  const bool drive = rest.size() >= 2 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')) &&
                     rest[1] == ':' && (rest.size() == 2 || rest[2] == '\\');
  return drive ? std::string(rest) : std::string(path);
}
}  // namespace winpath

namespace posixpath {
bool isSeparator(char c) { return c == '/'; }
std::string_view volumeName(std::string_view path) { return path.substr(0, 0); }
bool isAbs(std::string_view path) { return !path.empty() && path[0] == '/'; }
std::string clean(std::string_view path) { return cleanWith(posixFlavour, path); }
std::string dir(std::string_view path) { return dirWith(posixFlavour, path); }
std::string base(std::string_view path) { return baseWith(posixFlavour, path); }
std::string join(std::initializer_list<std::string_view> parts) { return joinPosix(parts); }
std::optional<std::string> rel(std::string_view base, std::string_view target) {
  return relWith(posixFlavour, base, target);
}
std::string fromSlash(std::string_view path) { return std::string(path); }
}  // namespace posixpath

}  // namespace lumenstack
