// POSIX: open(O_NOFOLLOW) with fstat on the same descriptor, realpath, rename, unlink.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include "lumenstack/filesystem.h"
#include "lumenstack/system_error.h"

namespace lumenstack {
namespace {

// Owns a file descriptor and closes it when destroyed unless release handed it off; it can be
// moved from but not assigned, and a moved-from object holds -1.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // Gives up ownership so the caller closes the descriptor itself and sees the result, as
  // writeOwnerOnlyFile does.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// One read call, retried on EINTR; returns the byte count, which is 0 at end of file.
Result<std::size_t> readSome(int fd, std::span<std::byte> buffer, const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(lastSystemError("read", path));
  }
}

Result<std::string> readRest(int fd, const std::string& path) {
  std::string content;
  struct stat info {};
  // The fstat size only reserves space; a failed fstat or a zero size skips that, and the loop
  // still reads to end of file.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  std::byte block[64 * 1024];
  for (;;) {
    const Result<std::size_t> n = readSome(fd, block, path);
    if (!n) return std::unexpected(n.error());
    // A read of 0 bytes ends the loop; e.g. a 100 KiB file takes reads of 64 KiB and 36 KiB, then
    // a third read returns 0.
    if (*n == 0) return content;
    content.append(reinterpret_cast<const char*>(block), *n);
  }
}

// Loops over short writes, retrying on EINTR, until every byte is written.
Status writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(lastSystemError("write", path));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// A path with a NUL byte names no file; the system would quietly take it only up to the NUL.
Result<const char*> systemPath(const std::string& path, std::string_view operation) {
  if (path.find('\0') == std::string::npos) return path.c_str();
  errno = EINVAL;
  return std::unexpected(lastSystemError(operation, path));
}

}  // namespace

struct RegularFile::Handle {
  Descriptor fd;
  std::string path;
};

RegularFile::RegularFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
RegularFile::RegularFile(RegularFile&&) noexcept = default;
RegularFile& RegularFile::operator=(RegularFile&&) noexcept = default;
RegularFile::~RegularFile() = default;

// OpenError's flag is true when nothing usable is at the path (missing, a symbolic link refused
// with ELOOP, a NUL in the path, a failed fstat, not a regular file) and false for other open or
// fcntl failures.
std::expected<RegularFile, RegularFile::OpenError> RegularFile::open(const std::string& path) {
  const Result<const char*> name = systemPath(path, "open");
  if (!name) return std::unexpected(OpenError{true, name.error()});
  // O_NONBLOCK so that a FIFO at the path cannot hold the open; it is refused right after.
  Descriptor fd(::open(*name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    const int code = errno;
    const bool notThere = code == ENOENT || code == ENOTDIR || code == ELOOP || code == ENAMETOOLONG;
    return std::unexpected(OpenError{notThere, lastSystemError("open", path)});
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::unexpected(OpenError{true, lastSystemError("stat", path)});
  // The type is checked on the opened descriptor, not the path, so the entry checked is the one
  // that will be read.
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return std::unexpected(OpenError{true, lastSystemError("open", path)});
  }
  // Clears O_NONBLOCK again now that the entry is known to be a regular file.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return std::unexpected(OpenError{false, lastSystemError("fcntl", path)});
  }
  // Read ahead in long runs: several files may be read at once, and on a rotating disk every switch
  // between them costs a seek. Only a hint; a refusal changes nothing.
  (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return RegularFile(std::make_unique<Handle>(Handle{std::move(fd), path}));
}

Result<std::size_t> RegularFile::read(std::span<std::byte> buffer) {
  return readSome(handle_->fd.get(), buffer, handle_->path);
}

Result<std::string> RegularFile::readAll() { return readRest(handle_->fd.get(), handle_->path); }

Result<std::string> resolveRealPath(const std::string& path) {
  const Result<const char*> name = systemPath(path, "realpath");
  if (!name) return std::unexpected(name.error());
  // realpath with a null buffer allocates the result with malloc; the unique_ptr frees it on every
  // return.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(*name, nullptr), &std::free);
  if (!resolved) return std::unexpected(lastSystemError("realpath", path));
  return std::string(resolved.get());
}

// Creates the path and any missing parents, parent first, with mode 0700 less the umask; an
// existing directory is success, an existing non-directory fails with ENOTDIR.
Status createDirectories(const std::string& path) {
  if (path.empty()) return {};
  const Result<const char*> name = systemPath(path, "mkdir");
  if (!name) return std::unexpected(name.error());
  struct stat info {};
  if (::stat(*name, &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {};
    errno = ENOTDIR;
    return std::unexpected(lastSystemError("mkdir", path));
  }
  // The last slash before any trailing slashes splits off the parent: for "a/b/c/" the slash at
  // index 3 gives "a/b"; a slash at index 0 means the parent is the root, which is never created.
  const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
  if (slash != std::string::npos && slash != 0) {
    if (Status parent = createDirectories(path.substr(0, slash)); !parent) return parent;
  }
  // Another process may create it in between; that is success as long as it is a directory.
  if (::mkdir(*name, 0700) != 0 && !(errno == EEXIST && ::stat(*name, &info) == 0 && S_ISDIR(info.st_mode))) {
    return std::unexpected(lastSystemError("mkdir", path));
  }
  return {};
}

// Creates or truncates with mode 0600 less the umask; an existing file keeps its own mode, since
// open applies the mode only when it creates the file.
Status writeOwnerOnlyFile(const std::string& path, std::string_view bytes) {
  const Result<const char*> name = systemPath(path, "open");
  if (!name) return std::unexpected(name.error());
  Descriptor fd(::open(*name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return std::unexpected(lastSystemError("open", path));
  if (Status written = writeAll(fd.get(), bytes, path); !written) return written;
  // The data is flushed to disk and close is checked, so a failed write-back is reported instead
  // of lost.
  if (::fsync(fd.get()) != 0) return std::unexpected(lastSystemError("sync", path));
  if (::close(fd.release()) != 0) return std::unexpected(lastSystemError("close", path));
  return {};
}

Result<std::string> readWholeFile(const std::string& path) {
  const Result<const char*> name = systemPath(path, "open");
  if (!name) return std::unexpected(name.error());
  // Unlike RegularFile::open, this follows links and does not check the file type.
  Descriptor fd(::open(*name, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(lastSystemError("open", path));
  return readRest(fd.get(), path);
}

Status renameReplacing(const std::string& from, const std::string& to) {
  const Result<const char*> source = systemPath(from, "rename");
  if (!source) return std::unexpected(source.error());
  const Result<const char*> destination = systemPath(to, "rename");
  if (!destination) return std::unexpected(destination.error());
  // rename replaces an existing destination in one step; both names go into the error message.
  if (::rename(*source, *destination) != 0) return std::unexpected(lastSystemError("rename", from + " " + to));
  return {};
}

Status removeFile(const std::string& path) {
  const Result<const char*> name = systemPath(path, "remove");
  if (!name) return std::unexpected(name.error());
  if (::unlink(*name) != 0) return std::unexpected(lastSystemError("remove", path));
  return {};
}

}  // namespace lumenstack
