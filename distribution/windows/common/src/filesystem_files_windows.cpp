// Windows: CreateFileW without following a reparse point at the last element, checked through the same
// handle (classifyEntry decides); GetFinalPathNameByHandleW for real locations; MoveFileExW to replace.
// Every path reaches the system through systemPath, in verbatim form.
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/windows_rules.h"
#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "windows_file_name.h"

namespace lumenstack {

// A path with a NUL character names no file; the system would quietly take it only up to the NUL.
Result<std::wstring> systemPath(const std::string& path, std::string_view operation) {
  if (path.find('\0') == std::string::npos) return widen(winpath::verbatim(path));
  SetLastError(ERROR_INVALID_NAME);
  return std::unexpected(lastSystemError(operation, path));
}

namespace {

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE h) : h_(h) {}
  OwnedHandle(OwnedHandle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  OwnedHandle& operator=(OwnedHandle&&) = delete;
  ~OwnedHandle() {
    if (valid()) CloseHandle(h_);
  }
  [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  [[nodiscard]] HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

bool isMissing(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
         code == ERROR_BAD_NETPATH || code == ERROR_BAD_PATHNAME || code == ERROR_DIRECTORY ||
         code == ERROR_CANT_ACCESS_FILE || code == ERROR_CANT_RESOLVE_FILENAME;
}

Result<std::size_t> readSome(HANDLE h, std::span<std::byte> buffer, const std::string& path) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 0x40000000u));
  DWORD got = 0;
  if (!ReadFile(h, buffer.data(), wanted, &got, nullptr)) return std::unexpected(lastSystemError("read", path));
  return static_cast<std::size_t>(got);
}

Result<std::string> readRest(HANDLE h, const std::string& path) {
  std::string content;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0) content.reserve(static_cast<std::size_t>(size.QuadPart));
  std::byte block[64 * 1024];
  for (;;) {
    const Result<std::size_t> n = readSome(h, block, path);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return content;
    content.append(reinterpret_cast<const char*>(block), *n);
  }
}

// Owner-only access, the Windows form of mode 700/600 (ownerOnlyAccessSddl).
class OwnerOnlySecurity {
 public:
  enum class Kind { directory, file };

  static Result<OwnerOnlySecurity> make(Kind kind) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
      return std::unexpected(lastSystemError("owner-only access: open process token"));
    }
    const OwnedHandle ownedToken(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::byte> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
      return std::unexpected(lastSystemError("owner-only access: read token user"));
    }
    wchar_t* sid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
      return std::unexpected(lastSystemError("owner-only access: user SID"));
    }
    const std::wstring sddl = widen(ownerOnlyAccessSddl(narrow(sid), kind == Kind::directory));
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
      return std::unexpected(lastSystemError("owner-only access: security descriptor"));
    }
    return OwnerOnlySecurity(descriptor);
  }

  OwnerOnlySecurity(OwnerOnlySecurity&& other) noexcept : descriptor_(std::exchange(other.descriptor_, nullptr)) {}
  OwnerOnlySecurity& operator=(OwnerOnlySecurity&&) = delete;
  ~OwnerOnlySecurity() { LocalFree(descriptor_); }

  // Valid while this object lives.
  SECURITY_ATTRIBUTES* attributes() {
    attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_, FALSE};
    return &attributes_;
  }

 private:
  explicit OwnerOnlySecurity(PSECURITY_DESCRIPTOR descriptor) : descriptor_(descriptor) {}
  PSECURITY_DESCRIPTOR descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

// The forms GetFinalPathNameByHandleW can give, the usual one first. Volumes without a drive letter
// (mounted only by GUID, some RAM disks, user-mode file systems such as WinFsp) have no DOS name.
constexpr DWORD dosVolumeName = VOLUME_NAME_DOS;
constexpr DWORD guidVolumeName = VOLUME_NAME_GUID;

struct FinalPath {
  std::string path;
  DWORD volumeForm;
};

Result<std::string> finalPathIn(HANDLE h, DWORD volumeForm, const std::string& path) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | volumeForm);
    if (n == 0) return std::unexpected(lastSystemError("resolve", path));
    if (n < buffer.size()) {
      buffer.resize(n);
      return winpath::fromVerbatim(narrow(buffer));
    }
    buffer.resize(n);
  }
}

// The final path of an open handle: "C:\a", "\\host\share\a", or "\\?\Volume{…}\a" where the volume
// has no drive letter. When neither form can be had, the system's error for the usual form.
Result<FinalPath> finalPathOf(HANDLE h, const std::string& path) {
  Result<std::string> dos = finalPathIn(h, dosVolumeName, path);
  if (dos) return FinalPath{std::move(*dos), dosVolumeName};
  Result<std::string> guid = finalPathIn(h, guidVolumeName, path);
  if (guid) return FinalPath{std::move(*guid), guidVolumeName};
  return std::unexpected(dos.error());
}

// Opening follows every link on the way; the handle then names the final location.
Result<OwnedHandle> openFollowing(const std::string& path, DWORD access, DWORD share) {
  const Result<std::wstring> name = systemPath(path, "open");
  if (!name) return std::unexpected(name.error());
  OwnedHandle entry(CreateFileW(name->c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!entry.valid()) return std::unexpected(lastSystemError("open", path));
  return entry;
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool equalIgnoringCase(const std::string& a, const std::string& b) {
  const std::wstring wa = widen(a);
  const std::wstring wb = widen(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

// Wine shows a Unix link as the file it points to, with no reparse attribute, but names the target in
// the handle's final path. Windows names the opened entry itself, so the handle must name the real
// directory of the path and the path's own (long) file name. On Windows the reparse attribute has
// already decided, so this check must never refuse a sound file: both sides use the same volume form,
// and when no final path can be had at all the system's error is returned, not a verdict.
Result<bool> namesTheOpenedEntry(HANDLE h, const std::string& path, const std::wstring& widePath) {
  const Result<FinalPath> opened = finalPathOf(h, path);
  if (!opened) return std::unexpected(opened.error());
  const std::string directoryPath = winpath::dir(path);
  Result<OwnedHandle> directoryHandle = openFollowing(directoryPath, FILE_READ_ATTRIBUTES, shareAll);
  if (!directoryHandle) return std::unexpected(directoryHandle.error());
  const Result<std::string> directory = finalPathIn(directoryHandle->get(), opened->volumeForm, directoryPath);
  if (!directory) return std::unexpected(directory.error());
  std::wstring longPath(widePath.size() + MAX_PATH, L'\0');
  const DWORD n = GetLongPathNameW(widePath.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  const std::string name =
      n != 0 && n < longPath.size() ? winpath::base(narrow(longPath.substr(0, n))) : winpath::base(path);
  return equalIgnoringCase(opened->path, winpath::join({*directory, name}));
}

Result<EntryVerdict> examine(HANDLE h, const std::string& path) {
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK) return classifyEntry(type, 0, 0);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) {
    return std::unexpected(lastSystemError("examine", path));
  }
  return classifyEntry(type, tag.FileAttributes, tag.ReparseTag);
}

// Same volume and file id: the 128-bit id where the file system has one (NTFS, ReFS), else the 64-bit
// file index.
bool isSameFile(HANDLE a, HANDLE b) {
  FILE_ID_INFO idA{};
  FILE_ID_INFO idB{};
  if (GetFileInformationByHandleEx(a, FileIdInfo, &idA, sizeof idA) &&
      GetFileInformationByHandleEx(b, FileIdInfo, &idB, sizeof idB)) {
    return idA.VolumeSerialNumber == idB.VolumeSerialNumber &&
           std::memcmp(&idA.FileId, &idB.FileId, sizeof idA.FileId) == 0;
  }
  BY_HANDLE_FILE_INFORMATION infoA{};
  BY_HANDLE_FILE_INFORMATION infoB{};
  if (!GetFileInformationByHandle(a, &infoA) || !GetFileInformationByHandle(b, &infoB)) return false;
  return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber && infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
         infoA.nFileIndexLow == infoB.nFileIndexLow;
}

}  // namespace

struct RegularFile::Handle {
  OwnedHandle file;
  std::string path;
};

RegularFile::RegularFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
RegularFile::RegularFile(RegularFile&&) noexcept = default;
RegularFile& RegularFile::operator=(RegularFile&&) noexcept = default;
RegularFile::~RegularFile() = default;

std::expected<RegularFile, RegularFile::OpenError> RegularFile::open(const std::string& path) {
  const auto notRegular = [&] {
    SetLastError(ERROR_INVALID_FUNCTION);
    return std::unexpected(OpenError{true, lastSystemError("open", path)});
  };
  const auto failed = [](Error error) { return std::unexpected(OpenError{false, std::move(error)}); };
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so it is refused as "not regular" below
  // instead of failing with an access error that would hide what it is.
  const Result<std::wstring> name = systemPath(path, "open");
  if (!name) return std::unexpected(OpenError{true, name.error()});
  OwnedHandle entry(CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr));
  if (!entry.valid()) {
    const bool missing = isMissing(GetLastError());
    return std::unexpected(OpenError{missing, lastSystemError("open", path)});
  }
  const Result<EntryVerdict> verdict = examine(entry.get(), path);
  if (!verdict) return failed(verdict.error());
  if (*verdict == EntryVerdict::link || *verdict == EntryVerdict::notRegular) return notRegular();
  const Result<bool> named = namesTheOpenedEntry(entry.get(), path, *name);
  if (!named) return failed(named.error());
  if (!*named) return notRegular();
  if (*verdict == EntryVerdict::regular) return RegularFile(std::make_unique<Handle>(Handle{std::move(entry), path}));

  // A filter keeps the data of a stored regular file (cloud, compression, deduplication): it is read
  // through a handle that lets the filter act, once that handle has shown to be the entry examined.
  OwnedHandle file(CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    const bool missing = isMissing(GetLastError());
    return std::unexpected(OpenError{missing, lastSystemError("open", path)});
  }
  if (!isSameFile(entry.get(), file.get())) return notRegular();
  return RegularFile(std::make_unique<Handle>(Handle{std::move(file), path}));
}

Result<std::size_t> RegularFile::read(std::span<std::byte> buffer) {
  return readSome(handle_->file.get(), buffer, handle_->path);
}

Result<std::string> RegularFile::readAll() { return readRest(handle_->file.get(), handle_->path); }

Result<std::string> resolveRealPath(const std::string& path) {
  Result<OwnedHandle> entry = openFollowing(path, FILE_READ_ATTRIBUTES, shareAll);
  if (!entry) return std::unexpected(entry.error());
  Result<FinalPath> real = finalPathOf(entry->get(), path);
  if (!real) return std::unexpected(real.error());
  return std::move(real->path);
}

Status createDirectories(const std::string& path) {
  if (path.empty()) return {};
  const Result<std::wstring> name = systemPath(path, "mkdir");
  if (!name) return std::unexpected(name.error());
  const std::wstring& wide = *name;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    SetLastError(ERROR_DIRECTORY);
    return std::unexpected(lastSystemError("mkdir", path));
  }
  const std::size_t end = path.find_last_not_of("\\/");
  const std::size_t separator = end == std::string::npos ? std::string::npos : path.find_last_of("\\/", end);
  if (separator != std::string::npos && separator != 0) {
    const std::string parent = path.substr(0, separator);
    // A drive root ("C:") exists or it does not; it cannot be created.
    if (!(parent.size() == 2 && parent[1] == ':')) {
      if (Status made = createDirectories(parent); !made) return made;
    }
  }
  Result<OwnerOnlySecurity> security = OwnerOnlySecurity::make(OwnerOnlySecurity::Kind::directory);
  if (!security) return std::unexpected(security.error());
  if (!CreateDirectoryW(wide.c_str(), security->attributes()) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return std::unexpected(lastSystemError("mkdir", path));
  }
  return {};
}

Status writeOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  const Result<std::wstring> name = systemPath(path, "open");
  if (!name) return std::unexpected(name.error());
  Result<OwnerOnlySecurity> security = OwnerOnlySecurity::make(OwnerOnlySecurity::Kind::file);
  if (!security) return std::unexpected(security.error());
  OwnedHandle file(CreateFileW(name->c_str(), GENERIC_WRITE, 0, security->attributes(), CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::unexpected(lastSystemError("open", path));
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0x40000000u));
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
      return std::unexpected(lastSystemError("write", path));
    }
    bytes.remove_prefix(written);
  }
  if (!FlushFileBuffers(file.get())) return std::unexpected(lastSystemError("sync", path));
  return {};
}

Result<std::string> readWholeFile(const std::string& path) {
  const Result<std::wstring> name = systemPath(path, "open");
  if (!name) return std::unexpected(name.error());
  // Shared for delete too: a writer that publishes by renaming over this file (the sidecar's port
  // file) must not fail because the launcher's poll has it open at that moment.
  OwnedHandle file(CreateFileW(name->c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return std::unexpected(lastSystemError("open", path));
  return readRest(file.get(), path);
}

Status renameReplacing(const std::string& from, const std::string& to) {
  const Result<std::wstring> source = systemPath(from, "rename");
  if (!source) return std::unexpected(source.error());
  const Result<std::wstring> destination = systemPath(to, "rename");
  if (!destination) return std::unexpected(destination.error());
  if (!MoveFileExW(source->c_str(), destination->c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return std::unexpected(lastSystemError("rename", from + " " + to));
  }
  return {};
}

Status removeFile(const std::string& path) {
  const Result<std::wstring> name = systemPath(path, "remove");
  if (!name) return std::unexpected(name.error());
  if (!DeleteFileW(name->c_str())) return std::unexpected(lastSystemError("remove", path));
  return {};
}

}  // namespace lumenstack
