#include "lumenstack/windows_rules.h"

#include <string>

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

EntryVerdict classifyEntry(std::uint32_t fileType, std::uint32_t attributes, std::uint32_t reparseTag) {
  if ((attributes & attributeReparsePoint) != 0) {
    if ((reparseTag & nameSurrogateBit) != 0 || reparseTag == tagAppExecLink) return EntryVerdict::link;
    for (const std::uint32_t special : specialTags) {
      if (reparseTag == special) return EntryVerdict::notRegular;
    }
  }
  if (fileType != fileTypeDisk || (attributes & (attributeDirectory | attributeDevice)) != 0) {
    return EntryVerdict::notRegular;
  }
  return (attributes & attributeReparsePoint) != 0 ? EntryVerdict::storedRegular : EntryVerdict::regular;
}

}  // namespace lumenstack

namespace lumenstack {
namespace {

constexpr std::uint32_t createNoWindow = 0x08000000;  // CREATE_NO_WINDOW
constexpr std::uint32_t quietErrorMode = 0x0001       // SEM_FAILCRITICALERRORS
                                         | 0x0002     // SEM_NOGPFAULTERRORBOX
                                         | 0x8000;    // SEM_NOOPENFILEERRORBOX

}  // namespace

WindowsChildCreation windowsChildCreation(bool background, bool launcherHasConsoleWindow,
                                          std::uint32_t launcherErrorMode) {
  if (!background) return {0, launcherErrorMode};
  return {launcherHasConsoleWindow ? 0 : createNoWindow, launcherErrorMode | quietErrorMode};
}

std::string ownerOnlyAccessSddl(std::string_view userSid, bool directory) {
  const std::string inherit = directory ? "OICI" : "";
  std::string sddl = "D:P";
  for (const std::string_view trustee : {userSid, std::string_view("SY"), std::string_view("BA")}) {
    sddl.append("(A;").append(inherit).append(";FA;;;").append(trustee).append(")");
  }
  return sddl;
}

}  // namespace lumenstack
