// Real tag and attribute values from the Win32 headers, as volumes on Windows 10/11 carry them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "lumenstack/windows_rules.h"

namespace lumenstack {
namespace {

constexpr std::uint32_t disk = 0x1;  // FILE_TYPE_DISK
// Values 0x2 and 0x3 are the character and pipe types that GetFileType reports; the rest are
// FILE_ATTRIBUTE_ bits that the cases OR together.
constexpr std::uint32_t character = 0x2;
constexpr std::uint32_t pipe = 0x3;
constexpr std::uint32_t archive = 0x20;
constexpr std::uint32_t directory = 0x10;
constexpr std::uint32_t device = 0x40;
constexpr std::uint32_t normal = 0x80;
constexpr std::uint32_t sparse = 0x200;
constexpr std::uint32_t reparse = 0x400;
constexpr std::uint32_t compressed = 0x800;
constexpr std::uint32_t offline = 0x1000;
// pinned, unpinned and recallOnDataAccess are the cloud-file bits that the OneDrive placeholder
// cases carry next to the reparse bit.
constexpr std::uint32_t pinned = 0x80000;
constexpr std::uint32_t unpinned = 0x100000;
constexpr std::uint32_t recallOnDataAccess = 0x400000;

// Gives the text form of a verdict for failure messages; "?" is reached only for a value outside
// the four enumerators.
const char* show(EntryVerdict v) {
  switch (v) {
    case EntryVerdict::regular: return "regular";
    case EntryVerdict::storedRegular: return "storedRegular";
    case EntryVerdict::link: return "link";
    case EntryVerdict::notRegular: return "notRegular";
  }
  return "?";
}

// The table sets out the rule. A disk entry with a reparse tag is a link only when the tag has the
// name-surrogate bit 0x20000000 (every 0xA… tag here) or is the app execution alias 0x8000001B.
// The WSL socket, FIFO and device tags are notRegular, and any other tag gives storedRegular. The
// directory or device attribute, or a non-disk file type, makes notRegular whatever the tag:
// 0x9000001A is storedRegular on a file but notRegular on a folder. NTFS compression without the
// reparse bit stays regular.
TEST(ClassifyEntry, OnlyNameSurrogatesAndAliasesAreLinks) {
  struct Case {
    const char* what;
    std::uint32_t fileType, attributes, tag;
    EntryVerdict want;
  };
  const Case cases[] = {
      {"plain file", disk, archive, 0, EntryVerdict::regular},
      {"plain file, no other attribute", disk, normal, 0, EntryVerdict::regular},
      {"NTFS-compressed file (no reparse point)", disk, archive | compressed, 0, EntryVerdict::regular},
      {"symbolic link", disk, archive | reparse, 0xA000000C, EntryVerdict::link},
      {"directory symbolic link", disk, directory | reparse, 0xA000000C, EntryVerdict::link},
      {"junction or mount point", disk, directory | reparse, 0xA0000003, EntryVerdict::link},
      {"WSL symbolic link", disk, archive | reparse, 0xA000001D, EntryVerdict::link},
      {"container link", disk, archive | reparse, 0xA0000027, EntryVerdict::link},
      {"container tombstone", disk, archive | reparse, 0xA000001F, EntryVerdict::link},
      {"projected file tombstone", disk, archive | reparse, 0xA0000022, EntryVerdict::link},
      {"silo global reparse", disk, archive | reparse, 0xA0000019, EntryVerdict::link},
      {"app execution alias", disk, archive | reparse, 0x8000001B, EntryVerdict::link},
      {"OneDrive placeholder, online only", disk, archive | reparse | sparse | offline | recallOnDataAccess | unpinned,
       0x9000001A, EntryVerdict::storedRegular},
      {"OneDrive file, always kept", disk, archive | reparse | pinned, 0x9000101A, EntryVerdict::storedRegular},
      {"cloud tag with the last sub-tag", disk, archive | reparse, 0x9000F01A, EntryVerdict::storedRegular},
      {"OneDrive (older tag)", disk, archive | reparse, 0x80000021, EntryVerdict::storedRegular},
      {"Windows 8.1 file placeholder", disk, archive | reparse, 0x80000015, EntryVerdict::storedRegular},
      {"WOF compression (compact /exe, CompactOS)", disk, archive | reparse | sparse, 0x80000017,
       EntryVerdict::storedRegular},
      {"data deduplication", disk, archive | reparse | sparse, 0x80000013, EntryVerdict::storedRegular},
      {"HSM", disk, archive | reparse | offline, 0xC0000004, EntryVerdict::storedRegular},
      {"HSM2", disk, archive | reparse, 0x80000006, EntryVerdict::storedRegular},
      {"single-instance storage", disk, archive | reparse, 0x80000007, EntryVerdict::storedRegular},
      {"Azure File Sync", disk, archive | reparse, 0x8000001E, EntryVerdict::storedRegular},
      {"projected file (VFS for Git)", disk, archive | reparse, 0x9000001C, EntryVerdict::storedRegular},
      {"container placeholder", disk, archive | reparse, 0x90001018, EntryVerdict::storedRegular},
      {"third-party tag", disk, archive | reparse, 0x00000123, EntryVerdict::storedRegular},
      {"Unix socket", disk, archive | reparse, 0x80000023, EntryVerdict::notRegular},
      {"WSL FIFO", disk, archive | reparse, 0x80000024, EntryVerdict::notRegular},
      {"WSL character device", disk, archive | reparse, 0x80000025, EntryVerdict::notRegular},
      {"WSL block device", disk, archive | reparse, 0x80000026, EntryVerdict::notRegular},
      {"directory", disk, directory, 0, EntryVerdict::notRegular},
      {"OneDrive folder", disk, directory | reparse, 0x9000001A, EntryVerdict::notRegular},
      {"device attribute", disk, device, 0, EntryVerdict::notRegular},
      {"console or NUL", character, archive, 0, EntryVerdict::notRegular},
      {"named pipe", pipe, normal, 0, EntryVerdict::notRegular},
  };
  for (const Case& c : cases) {
    const EntryVerdict got = classifyEntry(c.fileType, c.attributes, c.tag);
    // The verdicts are also printed by name, since EXPECT_EQ alone would show the enumeration's
    // raw values.
    EXPECT_EQ(got, c.want) << c.what << ": type " << c.fileType << ", attributes 0x" << std::hex << c.attributes
                           << ", tag 0x" << c.tag << ": got " << show(got) << " want " << show(c.want);
  }
}

// A unit is mapped only when its upper case lowers back to it. The micro sign U+00B5 goes up to Μ
// U+039C, which lowers to μ U+03BC, so U+00B5 stays, while μ itself maps. ß, ı and ſ stay for the
// same kind of reason. The function works on single UTF-16 units, so a surrogate half has no case
// and is returned unchanged.
TEST(WindowsUpperCase, OnlyLettersThatRoundTrip) {
  const struct {
    char16_t unit, want;
  } cases[] = {
      {u'a', u'A'},       {u'Z', u'Z'},       {u'=', u'='},       {0x00E9, 0x00C9},  // é
      {0x00FF, 0x0178},   // ÿ => Ÿ, beyond Latin-1
      {0x00DF, 0x00DF},   // ß has no one-letter upper case
      {0x00B5, 0x00B5},   // micro sign: its upper case Μ lowers to μ
      {0x03BC, 0x039C},   // μ
      {0x0131, 0x0131},   // dotless ı: not I
      {0x017F, 0x017F},   // long ſ: not S
      {0x01C6, 0x01C4},   // ǆ => Ǆ
      {0x01C5, 0x01C5},   // title-case ǅ stays
      {0x03C2, 0x03C2},   // final ς stays
      {0x03C3, 0x03A3},   // σ
      {0xFF5A, 0xFF3A},   // full-width z
      {0xD801, 0xD801},   // a high surrogate is no letter
      {0xDC28, 0xDC28},   // nor is the low half of Deseret 𐐨
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(windowsUpperCase(c.unit)), static_cast<unsigned>(c.want))
        << "U+" << std::hex << static_cast<unsigned>(c.unit);
  }
}

// Background children get the three quiet error-mode bits ORed into the launcher's mode, and
// CREATE_NO_WINDOW only when the launcher has no console window. For example 0x0004 | 0x8003 gives
// 0x8007. Foreground children get no flags and the launcher's mode unchanged, even when it is 0.
TEST(WindowsChildCreation, BackgroundChildrenNeverShowDialogsOrWindows) {
  constexpr std::uint32_t noWindow = 0x08000000;  // CREATE_NO_WINDOW
  constexpr std::uint32_t quiet = 0x8003;         // SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX
  constexpr std::uint32_t alignmentFaults = 0x0004;  // SEM_NOALIGNMENTFAULTEXCEPT, set by someone else
  struct Case {
    const char* what;
    bool background, hasConsoleWindow;
    std::uint32_t launcherMode, wantFlags, wantMode;
  };
  const Case cases[] = {
      {"probe or sidecar, launcher in a console", true, true, 0, 0, quiet},
      {"probe or sidecar, launcher without a console", true, false, 0, noWindow, quiet},
      {"probe or sidecar keeps other error-mode bits", true, true, alignmentFaults, 0, quiet | alignmentFaults},
      {"editor, launcher in a console", false, true, 0, 0, 0},
      {"editor, launcher without a console", false, false, 0, 0, 0},
      {"editor inherits the launcher's own error mode", false, true, 0x0001, 0, 0x0001},
  };
  for (const Case& c : cases) {
    // Each case is checked on both fields, so a wrong flag and a wrong mode are reported
    // separately.
    const WindowsChildCreation got = windowsChildCreation(c.background, c.hasConsoleWindow, c.launcherMode);
    EXPECT_EQ(got.creationFlags, c.wantFlags) << c.what;
    EXPECT_EQ(got.errorMode, c.wantMode) << c.what;
  }
}

// The chunk is at most limit units long and gives up one unit when the cut would separate a high
// surrogate from the low one after it. For "abc😀" with limit 4, unit 3 is a high surrogate and
// unit 4 its low half, so the result is 3. Three pairs with limit 3 give 2. A lone surrogate that
// starts no pair is cut like any other unit: "abc", then U+D83D, then "x" still gives 4.
TEST(ConsoleChunkLength, NeverSplitsASurrogatePair) {
  struct Case {
    const char* what;
    std::u16string text;
    std::size_t limit, want;
  };
  const Case cases[] = {
      {"shorter than the limit", u"abc", 4, 3},
      {"exactly the limit", u"abcd", 4, 4},
      {"plain text over the limit", u"abcde", 4, 4},
      {"pair across the limit", u"abc\U0001F600", 4, 3},
      {"pair ends at the limit", u"ab\U0001F600c", 4, 4},
      {"pair right after the limit", u"abcd\U0001F600", 4, 4},
      {"pairs only", u"\U0001F600\U0001F600\U0001F600", 3, 2},
      {"lone high surrogate at the limit", std::u16string(u"abc") + char16_t{0xD83D} + u"x", 4, 4},
      {"lone low surrogate after the limit", std::u16string(u"abcd") + char16_t{0xDE00}, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleChunkLength(std::u16string_view(c.text), c.limit), c.want) << c.what;
  }
}

}  // namespace
}  // namespace lumenstack
