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
// A separator never begins a drive: "\:x" is rooted, as Windows reads it.
std::size_t windowsVolumeLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && !isWindowsSeparator(path[0])) return 2;
  if (path.empty() || !isWindowsSeparator(path[0])) return 0;
  if (hasPrefixFold(path, R"(\\.\UNC)")) return uncLength(path, 8);
  if (hasPrefixFold(path, R"(\\.)") || hasPrefixFold(path, R"(\\?)") || hasPrefixFold(path, R"(\??)")) {
    // The device name after the prefix belongs to the volume, so "\\?\C:\" keeps its last separator.
    // An empty name, "." or ".." names no device: "\\.\" and "\\.\.\x" have the volume "\\.".
    if (path.size() == 3) return 3;
    std::size_t end = 4;
    while (end < path.size() && !isWindowsSeparator(path[end])) ++end;
    const std::string_view name = path.substr(4, end - 4);
    return name.empty() || name == "." || name == ".." ? 3 : end;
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

// The output of clean.
class CleanBuffer {
 public:
  void append(char c) { text_.push_back(c); }
  std::size_t size() const { return text_.size(); }
  char at(std::size_t i) const { return text_[i]; }
  void truncate(std::size_t size) { text_.resize(size); }
  void prepend(std::string_view prefix) { text_.insert(0, prefix); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Keeps a cleaned Windows path without a volume from reading as one: "a\..\c:" must not become the
// drive "c:", and "\a\..\??\c:\x" must not become the device path "\??\c:\x". Only what would read
// as a volume is guarded, so "a\..\ab:c" cleans to "ab:c" and "\a\..\??x" to "\??x", as they
// themselves do. Guarded even where the output is the input's first bytes: "\??.B\..\??" has no
// volume, its cleaned "\??" would.
void guardWindowsResult(CleanBuffer& out) {
  if (windowsVolumeLength(out.text()) == 0) return;
  out.prepend(isWindowsSeparator(out.text()[0]) ? "\\." : ".\\");
}

std::string cleanWith(const Flavour& f, std::string_view original) {
  const std::size_t volumeSize = volumeLength(f, original);
  const std::string_view path = original.substr(volumeSize);
  const auto isSep = [&](char c) { return isSeparatorOf(f, c); };
  if (path.empty()) {
    // A bare UNC or device volume ("\\host\share", "\??\X") stays as it is; "C:" is the current
    // directory of drive C.
    const bool drive = original.size() >= 2 && original[1] == ':';
    if (volumeSize > 1 && !drive) return fromSlashOf(f, original);
    return std::string(original) + ".";
  }
  const bool rooted = isSep(path[0]);
  const std::size_t n = path.size();
  CleanBuffer out;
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
  // After a bare device prefix ("\\." of "\\.\.\x"), a first element would read as the device name.
  const bool devicePrefix = volumeSize == 3 && (original[2] == '.' || original[2] == '?');
  if (f.windows && devicePrefix && out.size() > 1) out.prepend("\\.");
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
// a drive-relative "C:" + "f" as "C:f"; only a bare drive is drive-relative, so "C:\a:" + "f" is
// "C:\a:\f".
std::string joinWindows(std::initializer_list<std::string_view> parts) {
  std::string joined;
  char last = '\0';
  for (std::string_view part : parts) {
    if (joined.empty()) {
      // The first non-empty part is taken unchanged.
    } else if (cleanWith(windowsFlavour, part) == ".") {
      continue;  // adds nothing, and must not turn "\\" into the device prefix "\\."
    } else if (isWindowsSeparator(last)) {
      while (!part.empty() && isWindowsSeparator(part.front())) part.remove_prefix(1);
      if (joined.size() == 1 && part.starts_with("??") && (part.size() == 2 || isWindowsSeparator(part[2]))) {
        joined += ".\\";
      }
      // An unfinished share ("\\host\", "\\\") is a root, as rel takes it: what follows must not
      // become its share name.
      if (!part.empty() && joined.size() > 2 && windowsVolumeLength(joined) == joined.size()) joined += '\\';
    } else if (joined.size() == 2 && windowsVolumeLength(joined) == 2) {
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

// clean puts ".\" before a relative path that would read as a drive ("a\..\c:" => ".\c:"). That "."
// is no element: rel compares without it and puts it back where its own result would read as a drive.
std::string_view withoutDriveGuard(const Flavour& f, std::string_view cleaned) {
  const bool guarded = f.windows && cleaned.size() > 2 && cleaned[0] == '.' && cleaned[1] == f.separator;
  return guarded ? cleaned.substr(2) : cleaned;
}

std::string withDriveGuard(const Flavour& f, std::string_view relative) {
  if (f.windows && relative.size() >= 2 && relative[1] == ':') return ".\\" + std::string(relative);
  return std::string(relative);
}

std::optional<std::string> relWith(const Flavour& f, std::string_view basePath, std::string_view targetPath) {
  const std::string cleanBase = cleanWith(f, basePath);
  const std::string cleanTarget = cleanWith(f, targetPath);
  // The volumes as cleaned ("//host/share" is "\\host\share"), which keeps their length.
  const std::string_view baseVolume = std::string_view(cleanBase).substr(0, volumeLength(f, basePath));
  const std::string_view targetVolume = std::string_view(cleanTarget).substr(0, volumeLength(f, targetPath));
  if (equalsIgnoringAsciiCase(cleanTarget, cleanBase)) return ".";
  std::string_view base = withoutDriveGuard(f, std::string_view(cleanBase).substr(baseVolume.size()));
  std::string_view target = withoutDriveGuard(f, std::string_view(cleanTarget).substr(targetVolume.size()));
  if (base == ".") base = "";
  // A bare UNC share or device is the root of that share, for the base and the target alike.
  if (base.empty() && baseVolume.size() > 2) base = "\\";
  if (target.empty() && targetVolume.size() > 2) target = "\\";
  const bool baseRooted = !base.empty() && base[0] == f.separator;
  const bool targetRooted = !target.empty() && target[0] == f.separator;
  if (baseRooted != targetRooted || !equalsIgnoringAsciiCase(baseVolume, targetVolume)) return std::nullopt;
  if (equalsIgnoringAsciiCase(base, target)) return ".";  // also ends the element walk below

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
  if (b0 == base.size()) return withDriveGuard(f, target.substr(t0));
  std::string out = "..";
  for (std::size_t i = b0; i < base.size(); ++i) {
    if (base[i] == f.separator) (out += f.separator) += "..";
  }
  if (t0 != target.size()) (out += f.separator) += target.substr(t0);
  return out;
}

bool isWithinWith(const Flavour& f, std::string_view root, std::string_view path) {
  const std::optional<std::string> relative = relWith(f, root, path);
  if (!relative) return false;
  if (*relative == "..") return false;
  return !(relative->size() > 2 && relative->starts_with("..") && (*relative)[2] == f.separator);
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
bool isWithin(std::string_view root, std::string_view path) { return isWithinWith(windowsFlavour, root, path); }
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
bool isWithin(std::string_view root, std::string_view path) { return isWithinWith(posixFlavour, root, path); }
std::string fromSlash(std::string_view path) { return std::string(path); }
}  // namespace posixpath

}  // namespace lumenstack
