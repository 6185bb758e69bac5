// Windows only: real reparse points through RegularFile. A WOF-compressed file (as `compact /exe`
// leaves it) is a regular file whose bytes read back unchanged; a symbolic link to a regular file is
// refused. Wine has neither kind of entry, so these run on Windows itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "lumenstack/filesystem.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

// Wine's ntdll exports wine_get_version and Windows' own does not, so a non-null address marks a
// run under Wine.
bool isWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The process id in the name keeps concurrent test processes apart. EXPECT rather than ASSERT
// keeps a failed setup from aborting here; the test's own ASSERT on writing the file then stops
// it.
std::string scratchDirectory(const char* name) {
  wchar_t temp[MAX_PATH + 1];
  EXPECT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::string directory = narrow(temp) + name + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(createDirectories(directory));
  return directory;
}

// The reparse tag of an entry, 0 when it has none.
DWORD reparseTagOf(const std::string& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens the entry itself rather than what a link points to, and
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened as well; only attributes are read.
  const HANDLE h = CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // An entry that cannot be opened reports 0, the same as one with no tag.
  if (h == INVALID_HANDLE_VALUE) return 0;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool known = GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag);
  CloseHandle(h);
  // ReparseTag means something only when the reparse-point attribute is set, so it is reported
  // only then.
  return known && (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? tag.ReparseTag : 0;
}

// WofSetFileDataLocation with XPRESS4K, as `compact /c /exe` does it.
bool compressWithWof(const std::string& path) {
  using SetLocation = HRESULT(WINAPI*)(HANDLE, ULONG, PVOID, ULONG);
  // LOAD_LIBRARY_SEARCH_SYSTEM32 loads the DLL from the system directory alone, not from the
  // current or application directory.
  const HMODULE wof = LoadLibraryExW(L"wofutil.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (wof == nullptr) return false;
  const auto set = reinterpret_cast<SetLocation>(reinterpret_cast<void*>(GetProcAddress(wof, "WofSetFileDataLocation")));
  // Share mode 0 opens the file exclusively while its data location is changed.
  const HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  struct {
    ULONG version, algorithm, flags;
  } info{1, 0, 0};  // FILE_PROVIDER_EXTERNAL_INFO_V1, FILE_PROVIDER_COMPRESSION_XPRESS4K
  // Succeeds only when the export was found, the file opened and the call returned a success
  // HRESULT; each failure lets the test skip instead of fail.
  const bool done = set != nullptr && h != INVALID_HANDLE_VALUE && SUCCEEDED(set(h, 2 /* WOF_PROVIDER_FILE */, &info, sizeof info));
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  FreeLibrary(wof);
  return done;
}

TEST(ReparsePoints, AWofCompressedFileIsRegularAndReadsBackUnchanged) {
  if (isWine()) GTEST_SKIP() << "Wine has no Windows Overlay Filter";
  const std::string directory = scratchDirectory("lumenstack-wof-");
  const std::string path = directory + "\\program.exe";
  std::string content;
  // About 256 KiB of repeating lines, so XPRESS4K has data to compress across many 4 KiB blocks.
  for (int i = 0; content.size() < 256 * 1024; ++i) content += "block " + std::to_string(i % 97) + "\n";
  ASSERT_TRUE(writeOwnerOnlyFile(path, content));
  if (!compressWithWof(path)) GTEST_SKIP() << "this volume does not take WOF compression";
  // Confirms that the file really became a WOF reparse point before RegularFile is judged on it.
  ASSERT_EQ(reparseTagOf(path), static_cast<DWORD>(IO_REPARSE_TAG_WOF));

  auto file = RegularFile::open(path);
  ASSERT_TRUE(file) << file.error().error.message();
  const Result<std::string> read = file->readAll();
  ASSERT_TRUE(read) << read.error().message();
  // The comparison prints sizes instead of two 256 KiB strings when it fails.
  EXPECT_TRUE(*read == content) << "read " << read->size() << " bytes of " << content.size();
  DeleteFileW(widen(path).c_str());
  RemoveDirectoryW(widen(directory).c_str());
}

TEST(ReparsePoints, ASymbolicLinkToARegularFileIsRefused) {
  if (isWine()) GTEST_SKIP() << "Wine shows links as the files they point to; the end-to-end link table covers it";
  const std::string directory = scratchDirectory("lumenstack-link-");
  const std::string target = directory + "\\target.json";
  const std::string link = directory + "\\link.json";
  ASSERT_TRUE(writeOwnerOnlyFile(target, "{}\n"));
  // The unprivileged flag works only with developer mode on; otherwise the call fails and the test
  // skips.
  if (!CreateSymbolicLinkW(widen(link).c_str(), widen(target).c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    GTEST_SKIP() << "creating symbolic links needs developer mode or the privilege";
  }
  ASSERT_EQ(reparseTagOf(link), static_cast<DWORD>(IO_REPARSE_TAG_SYMLINK));
  auto file = RegularFile::open(link);
  ASSERT_FALSE(file);
  EXPECT_TRUE(file.error().notRegular) << file.error().error.message();
  // The target itself opens, so the refusal above comes from the link and not from the file.
  EXPECT_TRUE(RegularFile::open(target));
  DeleteFileW(widen(link).c_str());
  DeleteFileW(widen(target).c_str());
  RemoveDirectoryW(widen(directory).c_str());
}

}  // namespace
}  // namespace lumenstack
