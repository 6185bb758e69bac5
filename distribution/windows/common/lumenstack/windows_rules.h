// Decisions of the Windows platform layer that Wine does not show, as pure functions over the values
// the Win32 calls return. They compile on every host, so their tables of real values run everywhere;
// the *_windows.cpp files only make the calls around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumenstack {

enum class EntryVerdict {
  regular,        // a plain file on a disk
  storedRegular,  // a plain file whose data a file-system filter keeps elsewhere; regular only when
                  // opening it as a file gives the same file (same volume and file id)
  link,           // names another entry: refused even when what it names is a regular file
  notRegular,     // a directory, device, pipe, socket or other special entry
};

// Which entries count as plain files, from what the system says about an entry opened without
// following a reparse point at its last element (fileType: GetFileType; attributes and reparseTag:
// FILE_ATTRIBUTE_TAG_INFO).
// This is the choice of which reparse points are links. A reparse point is a link when its tag is a
// name surrogate (IsReparseTagNameSurrogate: symbolic links, junctions and mount points, WSL links,
// container links and tombstones) or an app execution alias (AppExecLink), since both stand for another
// name. The WSL socket, FIFO and device tags are special entries. Every other tag (OneDrive and other
// cloud placeholders, WOF compression, deduplication, HSM, and tags not known here) only says how the
// file's own data is stored, so the entry is a stored regular file. Directories and devices are never
// regular, whatever their tag.
[[nodiscard]] EntryVerdict classifyEntry(std::uint32_t fileType, std::uint32_t attributes, std::uint32_t reparseTag);

// One UTF-16 unit in upper case as Windows compares names without regard to case (RtlUpcaseUnicodeChar,
// CompareStringOrdinal): the simple Unicode upper case, but only for a letter that is the lower case of
// its upper case, so "µ", "ı", "ſ", the title-case digraphs, the final sigma and the Greek and Cyrillic
// symbol variants keep their own value. Surrogates are left as they are.
[[nodiscard]] char16_t windowsUpperCase(char16_t unit);

// What a child gets beyond what every child gets.
struct WindowsChildCreation {
  std::uint32_t creationFlags;  // added to CreateProcessW's flags
  std::uint32_t errorMode;      // the launcher's error mode while the child is created, which it inherits
};
// A background child (the probes and the sidecar, whose streams are the null device or our pipe) must
// never wait on a modal system dialog nobody may be there to close: it inherits SEM_FAILCRITICALERRORS,
// SEM_NOGPFAULTERRORBOX and SEM_NOOPENFILEERRORBOX (no missing-DLL box, no Windows Error Reporting
// dialog). When the launcher has no console window, CREATE_NO_WINDOW gives it a console without one, so
// nothing flashes on the desktop; with one, it shares the launcher's as before. A foreground child (the
// editor) keeps the launcher's error mode and console: its user is at the desktop.
[[nodiscard]] WindowsChildCreation windowsChildCreation(bool background, bool launcherHasConsoleWindow,
                                                        std::uint32_t launcherErrorMode);

// The access list, in SDDL, of what the launcher creates for the user alone (the per-user directories
// and the receipt): the Windows form of modes 700 and 600. Protected (nothing inherited from the parent),
// full control for the user, SYSTEM and the Administrators group, as Windows protects a profile's
// private data (backup, antivirus and repair tools run as SYSTEM), and nobody else. A directory passes
// the entries on to what is created inside it.
[[nodiscard]] std::string ownerOnlyAccessSddl(std::string_view userSid, bool directory);

// How many UTF-16 units of `text` one console write takes, at most `limit` (2 or more): one fewer when
// the limit would fall between the two halves of a surrogate pair, which a console would show as two
// replacement characters.
template <class Unit>
[[nodiscard]] std::size_t consoleChunkLength(std::basic_string_view<Unit> text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  const auto last = static_cast<std::uint32_t>(text[limit - 1]);
  const auto next = static_cast<std::uint32_t>(text[limit]);
  const bool splitsPair = last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
  return splitsPair && limit > 1 ? limit - 1 : limit;
}

}  // namespace lumenstack
