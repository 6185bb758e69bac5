/*
 * Windows behaviour worked out from plain numbers, so it runs on any host. classifyEntry sorts a
 * directory entry by file type, attributes and reparse tag. windowsUpperCase mirrors Windows'
 * upper-casing of one UTF-16 unit. windowsChildCreation picks a child's creation flags and error
 * mode, and ownerOnlyAccessSddl builds a protected DACL string. The functions share no state.
 */
#include "lumenstack/windows_rules.h"

#include <algorithm>
#include <string>

#include "lumenstack/upper_case.h"

namespace lumenstack {
namespace {

// Values of the Win32 headers, spelled out so that every host compiles the rules.
constexpr std::uint32_t fileTypeDisk = 0x1;               // FILE_TYPE_DISK
constexpr std::uint32_t attributeDirectory = 0x10;        // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t attributeDevice = 0x40;           // FILE_ATTRIBUTE_DEVICE
constexpr std::uint32_t attributeReparsePoint = 0x400;    // FILE_ATTRIBUTE_REPARSE_POINT
constexpr std::uint32_t nameSurrogateBit = 0x20000000;    // IsReparseTagNameSurrogate
constexpr std::uint32_t tagAppExecLink = 0x8000001B;      // IO_REPARSE_TAG_APPEXECLINK
constexpr std::uint32_t specialTags[] = {
    0x80000023,  // IO_REPARSE_TAG_AF_UNIX
    0x80000024,  // IO_REPARSE_TAG_LX_FIFO
    0x80000025,  // IO_REPARSE_TAG_LX_CHR
    0x80000026,  // IO_REPARSE_TAG_LX_BLK
};

}  // namespace

// The reparse checks come first, so a name surrogate or app execution link is a link even when it
// also carries the directory attribute.
EntryVerdict classifyEntry(std::uint32_t fileType, std::uint32_t attributes, std::uint32_t reparseTag) {
  if ((attributes & attributeReparsePoint) != 0) {
    // Any tag with bit 0x20000000 set counts as a link, not only the tags listed here.
    if ((reparseTag & nameSurrogateBit) != 0 || reparseTag == tagAppExecLink) return EntryVerdict::link;
    for (const std::uint32_t special : specialTags) {
      if (reparseTag == special) return EntryVerdict::notRegular;
    }
  }
  // A reparse point whose tag matched nothing still becomes notRegular when it is a directory, a
  // device or not on disk.
  if (fileType != fileTypeDisk || (attributes & (attributeDirectory | attributeDevice)) != 0) {
    return EntryVerdict::notRegular;
  }
  // Only a disk file with an unmatched reparse tag becomes storedRegular.
  return (attributes & attributeReparsePoint) != 0 ? EntryVerdict::storedRegular : EntryVerdict::regular;
}

}  // namespace lumenstack

namespace lumenstack {
namespace {

// Letters whose simple upper case lowers to another letter (Unicode 14), which Windows leaves unchanged.
constexpr char16_t notRoundTrip[] = {
    0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0345, 0x03C2, 0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0,
    0x03F1, 0x03F5, 0x1C80, 0x1C81, 0x1C82, 0x1C83, 0x1C84, 0x1C85, 0x1C86, 0x1C87, 0x1C88, 0x1E9B, 0x1FBE,
};

constexpr std::uint32_t createNoWindow = 0x08000000;  // CREATE_NO_WINDOW
constexpr std::uint32_t quietErrorMode = 0x0001       // SEM_FAILCRITICALERRORS
                                         | 0x0002     // SEM_NOGPFAULTERRORBOX
                                         | 0x8000;    // SEM_NOOPENFILEERRORBOX

}  // namespace

// A lone surrogate half has no case and passes unchanged; binary_search needs notRoundTrip in
// ascending order, which it is.
char16_t windowsUpperCase(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  if (std::binary_search(std::begin(notRoundTrip), std::end(notRoundTrip), unit)) return unit;
  const char32_t upper = upperCaseLetter(unit);
  // An upper case outside the BMP cannot fit one unit, so the unit stays as it is.
  return upper > 0xFFFF ? unit : static_cast<char16_t>(upper);
}

WindowsChildCreation windowsChildCreation(bool background, bool launcherHasConsoleWindow,
                                          std::uint32_t launcherErrorMode) {
  // In the foreground the child gets no extra flags and inherits the launcher's error mode
  // unchanged.
  if (!background) return {0, launcherErrorMode};
  // CREATE_NO_WINDOW is added only when the launcher has no console window. Otherwise flag 0 lets
  // the child use the launcher's console. The quiet bits are ORed onto the launcher's mode and
  // never cleared.
  return {launcherHasConsoleWindow ? 0 : createNoWindow, launcherErrorMode | quietErrorMode};
}

// With directory true this gives "D:P(A;OICI;FA;;;<sid>)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)". P
// blocks ACEs inherited from the parent, and OICI passes the three full-access entries to
// children; a file gets the same entries with an empty flags field.
std::string ownerOnlyAccessSddl(std::string_view userSid, bool directory) {
  const std::string inherit = directory ? "OICI" : "";
  std::string sddl = "D:P";
  for (const std::string_view trustee : {userSid, std::string_view("SY"), std::string_view("BA")}) {
    sddl.append("(A;").append(inherit).append(";FA;;;").append(trustee).append(")");
  }
  return sddl;
}

}  // namespace lumenstack
