// POSIX children: posix_spawn, which saves a fork of the whole launcher per child (the start-up probes
// pay for it on every run). A working directory goes through the spawn's chdir action where the C
// library has one (POSIX.1-2024 posix_spawn_file_actions_addchdir, glibc's _np name since 2.29);
// elsewhere such a child is started by fork and exec. Between fork and exec the child calls only
// async-signal-safe functions on data prepared before.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "process_platform.h"

extern char** environ;

namespace lumenstack::detail {
namespace {

std::string reason(int code) { return std::generic_category().message(code); }

// A descriptor closed on exec and numbered above the standard three, so that moving it onto 0, 1 or 2
// in the child can never overwrite another source.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {
    if (fd_ >= 0 && fd_ < 3) {
      const int moved = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
      ::close(fd_);
      fd_ = moved;
    }
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Descriptor read;
  Descriptor write;
};

Result<Pipe> makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail("pipe: " + reason(errno));
  return Pipe{Descriptor(fds[0]), Descriptor(fds[1])};
}

Result<Descriptor> openNullDevice() {
  Descriptor fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!fd.valid()) return fail("open /dev/null: " + reason(errno));
  return fd;
}

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// What the child reports through the exec-error pipe when it fails before or at exec.
enum class ChildStep : int { chdir = 1, exec = 2 };
struct ChildFailure {
  ChildStep step;
  int code;
};

[[noreturn]] void failInChild(int reportFd, ChildStep step) {
  const ChildFailure failure{step, errno};
  // Nothing can be done about a failed report: the parent then sees a child that ended with 127.
  [[maybe_unused]] const ssize_t ignored = ::write(reportFd, &failure, sizeof failure);
  _exit(127);
}

// Everything the child needs, prepared before fork.
struct ExecPlan {
  std::vector<std::string> argumentStorage;
  std::vector<char*> argv;
  std::vector<char*> envp;
  char** environment = nullptr;
  const char* workingDirectory = nullptr;
  int streams[3] = {-1, -1, -1};  // the descriptor for each of 0, 1, 2; -1 keeps the launcher's own
  int lastSignal = 0;
};

[[noreturn]] void runChild(const ExecPlan& plan, int reportFd) {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  for (int sig = 1; sig <= plan.lastSignal; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &defaultAction, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int target = 0; target < 3; ++target) {
    if (plan.streams[target] >= 0 && dup2(plan.streams[target], target) < 0) failInChild(reportFd, ChildStep::exec);
  }
  if (plan.workingDirectory != nullptr && chdir(plan.workingDirectory) != 0) failInChild(reportFd, ChildStep::chdir);
  execve(plan.argv[0], plan.argv.data(), plan.environment);
  failInChild(reportFd, ChildStep::exec);
}

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
#define LUMENSTACK_SPAWN_CHDIR 1
constexpr bool spawnCanChangeDirectory = true;
#else
constexpr bool spawnCanChangeDirectory = false;
#endif

// The errno that chdir into the directory would fail with, or 0.
int directoryEntryError(const char* directory) {
  struct stat status {};
  if (::stat(directory, &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  if (::access(directory, X_OK) != 0) return errno;
  return 0;
}

// The same child as runChild, without forking the launcher: default signal actions, an empty signal
// mask, the chosen standard streams. Returns the pid or the errno of the failed start.
std::expected<pid_t, int> spawnInPlace(const ExecPlan& plan) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (const int rc = posix_spawn_file_actions_init(&actions); rc != 0) return std::unexpected(rc);
  if (const int rc = posix_spawnattr_init(&attributes); rc != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::unexpected(rc);
  }
  int rc = 0;
  for (int target = 0; target < 3 && rc == 0; ++target) {
    if (plan.streams[target] >= 0) rc = posix_spawn_file_actions_adddup2(&actions, plan.streams[target], target);
  }
#if defined(LUMENSTACK_SPAWN_CHDIR)
  if (rc == 0 && plan.workingDirectory != nullptr) {
    rc = posix_spawn_file_actions_addchdir_np(&actions, plan.workingDirectory);
  }
#endif
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attributes, &all);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, plan.argv[0], &actions, &attributes, plan.argv.data(), plan.environment);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::unexpected(rc);
  return pid;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string signalName(int sig) {
  const char* name = strsignal(sig);
  if (name == nullptr) return std::to_string(sig);
  std::string text(name);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

Status outcomeOf(int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return {};
    return std::unexpected(exitStatusError(static_cast<std::uint64_t>(code)));
  }
  if (WIFSIGNALED(status)) return fail("signal: " + signalName(WTERMSIG(status)));
  return fail("unexpected wait status " + std::to_string(status));
}

}  // namespace

// The pid stays valid for kill() until the child is reaped; reaping happens under the mutex, so a kill
// can never reach a process that took over the pid.
struct PlatformChild {
  pid_t pid = -1;
  Descriptor capture;
  std::mutex mutex;
  bool reaped = false;
  Status outcome;
};

void PlatformChildDeleter::operator()(PlatformChild* child) const { delete child; }

Result<PlatformChildPtr> spawnChild(const ProcessOptions& options, StreamSetup streams) {
  ExecPlan plan;
  plan.argumentStorage.reserve(options.arguments.size() + 1);
  plan.argumentStorage.push_back(options.program);
  plan.argumentStorage.insert(plan.argumentStorage.end(), options.arguments.begin(), options.arguments.end());
  plan.argv = pointersTo(plan.argumentStorage);
  std::vector<std::string> environmentStorage;
  if (options.environment) {
    environmentStorage = *options.environment;
    plan.envp = pointersTo(environmentStorage);
    plan.environment = plan.envp.data();
  } else {
    plan.environment = environ;
  }
  if (!options.workingDirectory.empty()) plan.workingDirectory = options.workingDirectory.c_str();
  plan.lastSignal = SIGRTMAX;

  Descriptor nullDevice;
  Pipe capture;
  const bool needsNull = streams != StreamSetup::inherit || !isOpen(0) || !isOpen(1) || !isOpen(2);
  if (needsNull) {
    Result<Descriptor> opened = openNullDevice();
    if (!opened) return std::unexpected(opened.error());
    nullDevice = std::move(*opened);
  }
  if (streams == StreamSetup::capture) {
    Result<Pipe> made = makePipe();
    if (!made) return std::unexpected(made.error());
    capture = std::move(*made);
  }
  for (int target = 0; target < 3; ++target) {
    if (streams == StreamSetup::null || (streams == StreamSetup::inherit && !isOpen(target))) {
      plan.streams[target] = nullDevice.get();
    }
  }
  if (streams == StreamSetup::capture) {
    plan.streams[0] = nullDevice.get();
    plan.streams[1] = capture.write.get();
    plan.streams[2] = capture.write.get();
  }

  if (plan.workingDirectory == nullptr || spawnCanChangeDirectory) {
    const std::expected<pid_t, int> spawned = spawnInPlace(plan);
    if (!spawned) {
      // The spawn gives one errno for its chdir and its exec; the directory is to blame when it cannot
      // be entered, as the forked child would have told.
      if (plan.workingDirectory != nullptr) {
        if (const int entered = directoryEntryError(plan.workingDirectory); entered != 0) {
          return fail("chdir " + options.workingDirectory + ": " + reason(entered));
        }
      }
      return fail("fork/exec " + options.program + ": " + reason(spawned.error()));
    }
    capture.write.reset();
    auto child = PlatformChildPtr(new PlatformChild);
    child->pid = *spawned;
    child->capture = std::move(capture.read);
    return child;
  }

  Result<Pipe> report = makePipe();
  if (!report) return std::unexpected(report.error());
  const pid_t pid = fork();
  if (pid < 0) return fail("fork/exec " + options.program + ": " + reason(errno));
  if (pid == 0) runChild(plan, report->write.get());

  report->write.reset();
  capture.write.reset();
  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(report->read.get(), &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failure.step == ChildStep::chdir) return fail("chdir " + options.workingDirectory + ": " + reason(failure.code));
    return fail("fork/exec " + options.program + ": " + reason(failure.code));
  }
  auto child = PlatformChildPtr(new PlatformChild);
  child->pid = pid;
  child->capture = std::move(capture.read);
  return child;
}

std::string readCapturedOutput(PlatformChild& child) {
  std::string output;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(child.capture.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  child.capture.reset();
  return output;
}

Status waitChild(PlatformChild& child) {
  {
    std::lock_guard lock(child.mutex);
    if (child.reaped) return child.outcome;
  }
  // Wait without reaping, so that the pid stays ours until the reap below, made under the mutex.
  siginfo_t info{};
  int waited;
  do {
    waited = waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT);
  } while (waited != 0 && errno == EINTR);
  const int waitError = waited == 0 ? 0 : errno;
  std::lock_guard lock(child.mutex);
  if (child.reaped) return child.outcome;
  if (waitError != 0) return fail("wait: " + reason(waitError));
  int status = 0;
  pid_t reapedPid;
  do {
    reapedPid = waitpid(child.pid, &status, 0);
  } while (reapedPid < 0 && errno == EINTR);
  if (reapedPid < 0) return fail("wait: " + reason(errno));
  child.reaped = true;
  child.outcome = outcomeOf(status);
  return child.outcome;
}

Status killChild(PlatformChild& child) {
  std::lock_guard lock(child.mutex);
  if (child.reaped) return {};
  // An ended but unreaped child is a zombie: SIGKILL to it succeeds and does nothing.
  if (::kill(child.pid, SIGKILL) != 0) return fail("kill: " + reason(errno));
  return {};
}

std::int64_t childId(const PlatformChild& child) { return child.pid; }

}  // namespace lumenstack::detail

namespace lumenstack {
std::int64_t currentProcessId() { return getpid(); }
}  // namespace lumenstack
