// Lexical path rules. Both flavours are pure functions compiled on every host, so the Windows rules are
// unit-tested on Linux; `hostpath` is the flavour of the build target. None of these functions touches
// the file system or sees links.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lumenstack {

// Windows rules: "\" and "/" both separate; volume names are a drive letter with its colon ("C:") or a
// UNC share ("\\host\share"); results use "\".
namespace winpath {
inline constexpr char separator = '\\';
[[nodiscard]] bool isSeparator(char c);
// "C:\a\b" => "C:"; "\\host\share\x" => "\\host\share"; "a\b" => "".
[[nodiscard]] std::string_view volumeName(std::string_view path);
// "C:\a" and "\\host\share\a" are absolute; "\a" and "C:a" are not.
[[nodiscard]] bool isAbs(std::string_view path);
// Shortest equivalent: "C:/a//b/./c/.." => "C:\a\b"; "" => "."; "C:\.." => "C:\".
[[nodiscard]] std::string clean(std::string_view path);
// Everything before the last separator, cleaned: "C:\a\b.exe" => "C:\a"; "E:\x.exe" => "E:\"; "E:\" => "E:\".
[[nodiscard]] std::string dir(std::string_view path);
// Last element: "C:\a\b.exe" => "b.exe"; trailing separators dropped; "" => ".".
[[nodiscard]] std::string base(std::string_view path);
// Non-empty parts joined by "\" and cleaned: join({"C:\a", "b/c"}) => "C:\a\b\c".
[[nodiscard]] std::string join(std::initializer_list<std::string_view> parts);
// Relative path from base to target, comparing elements without regard to letter case; nullopt when
// none exists (different volumes, or one absolute and the other not).
[[nodiscard]] std::optional<std::string> rel(std::string_view base, std::string_view target);
// Containment: `path` is `root` or beneath it, i.e. rel(root, path) exists and does not climb out
// ("..cache" is beneath). Lexical like the rest: it does not see links.
[[nodiscard]] bool isWithin(std::string_view root, std::string_view path);
// Every "/" becomes "\".
[[nodiscard]] std::string fromSlash(std::string_view path);
// The form a file call is given, so that it works past MAX_PATH without any machine setting: an
// absolute path is cleaned, then given the verbatim prefix, since that form skips the system's own
// normalisation: "C:/a/../b" => "\\?\C:\b"; "\\host\share\a" => "\\?\UNC\host\share\a". Paths already
// verbatim or in NT form ("\\?\", "\??\"), device paths ("\\.\") and relative paths ("a", "\a", "C:a")
// are returned unchanged. Names then mean exactly what they say: an element ending in a dot or a blank
// is not trimmed, and "CON" is a file, not the console.
[[nodiscard]] std::string verbatim(std::string_view path);
// The usual form of a path the system reports in verbatim form (a final path): "\\?\C:\a" => "C:\a";
// "\\?\UNC\host\share\a" => "\\host\share\a". A volume without a drive letter has no usual form and
// stays as it is ("\\?\Volume{…}\a"), which is still absolute; anything else is returned unchanged.
[[nodiscard]] std::string fromVerbatim(std::string_view path);
}  // namespace winpath

// POSIX rules: "/" separates, no volume names.
namespace posixpath {
inline constexpr char separator = '/';
[[nodiscard]] bool isSeparator(char c);
[[nodiscard]] std::string_view volumeName(std::string_view path);
[[nodiscard]] bool isAbs(std::string_view path);
[[nodiscard]] std::string clean(std::string_view path);
[[nodiscard]] std::string dir(std::string_view path);
[[nodiscard]] std::string base(std::string_view path);
[[nodiscard]] std::string join(std::initializer_list<std::string_view> parts);
// Elements compared without regard to letter case, as the install-root containment test requires.
[[nodiscard]] std::optional<std::string> rel(std::string_view base, std::string_view target);
[[nodiscard]] bool isWithin(std::string_view root, std::string_view path);
[[nodiscard]] std::string fromSlash(std::string_view path);
}  // namespace posixpath

#ifdef _WIN32
namespace hostpath = winpath;
#else
namespace hostpath = posixpath;
#endif

}  // namespace lumenstack
