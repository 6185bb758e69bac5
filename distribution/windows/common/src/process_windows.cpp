// Windows children: CreateProcessW with the program as the application name, our own quoting of the
// command line, a Unicode environment block sorted as Windows requires, and an explicit handle list, so
// the child inherits only the three standard handles chosen for it and nothing else of the launcher.
// Background children (null or captured streams) are created as windowsChildCreation decides.
#include <windows.h>

#include <mutex>
#include <utility>

#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "lumenstack/windows_rules.h"
#include "process_platform.h"

namespace lumenstack::detail {
namespace {

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Handle() { reset(); }
  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (valid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

Result<Handle> openNullDevice() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                            OPEN_EXISTING, 0, nullptr));
  if (!device.valid()) return std::unexpected(lastSystemError("open NUL"));
  return device;
}

// An inheritable copy of one of the launcher's standard handles, or an invalid Handle when it has none
// or has one that cannot be copied (closed behind its back, or of a kind that cannot be inherited): the
// child then gets the null device there, as when the launcher has none.
Handle inheritableStandardHandle(DWORD which) {
  const HANDLE own = GetStdHandle(which);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return Handle();
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return Handle();
  }
  return Handle(copy);
}

// The three handles the child gets, and every handle that must be closed once the child has them.
struct ChildHandles {
  HANDLE standard[3] = {nullptr, nullptr, nullptr};
  std::vector<Handle> owned;
  Handle captureRead;
};

Result<ChildHandles> prepareHandles(StreamSetup streams) {
  ChildHandles handles;
  if (streams == StreamSetup::inherit) {
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
      Handle copy = inheritableStandardHandle(which[i]);
      handles.standard[i] = copy.get();
      if (copy.valid()) handles.owned.push_back(std::move(copy));
    }
  }
  const bool lacksOne = handles.standard[0] == nullptr || handles.standard[1] == nullptr || handles.standard[2] == nullptr;
  if (lacksOne) {
    Result<Handle> device = openNullDevice();
    if (!device) return std::unexpected(device.error());
    for (HANDLE& standard : handles.standard) {
      if (standard == nullptr) standard = device->get();
    }
    handles.owned.push_back(std::move(*device));
  }
  if (streams == StreamSetup::capture) {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 0)) return std::unexpected(lastSystemError("create pipe"));
    handles.captureRead = Handle(read);
    Handle writeEnd(write);
    if (!SetHandleInformation(write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      return std::unexpected(lastSystemError("create pipe"));
    }
    handles.standard[1] = write;
    handles.standard[2] = write;
    handles.owned.push_back(std::move(writeEnd));
  }
  return handles;
}

// A PROC_THREAD_ATTRIBUTE_HANDLE_LIST naming exactly the given (inheritable, distinct) handles.
class HandleListAttribute {
 public:
  [[nodiscard]] Status build(std::vector<HANDLE> handles) {
    handles_ = std::move(handles);
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.assign(size, std::byte{0});
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      list_ = nullptr;
      return std::unexpected(lastSystemError("initialize process attributes"));
    }
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return std::unexpected(lastSystemError("set inherited handles"));
    }
    return {};
  }
  ~HandleListAttribute() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<std::byte> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

std::vector<HANDLE> distinct(const HANDLE (&standard)[3]) {
  std::vector<HANDLE> out;
  for (HANDLE handle : standard) {
    bool seen = false;
    for (HANDLE known : out) seen = seen || known == handle;
    if (!seen) out.push_back(handle);
  }
  return out;
}

std::mutex creationMutex;

class ErrorModeDuringCreation {
 public:
  explicit ErrorModeDuringCreation(UINT mode) : previous_(GetErrorMode()) {
    if (mode != previous_) SetErrorMode(mode);
  }
  ErrorModeDuringCreation(const ErrorModeDuringCreation&) = delete;
  ErrorModeDuringCreation& operator=(const ErrorModeDuringCreation&) = delete;
  ~ErrorModeDuringCreation() {
    // Restoring after a failed creation must not lose the error code that explains it.
    const DWORD error = GetLastError();
    SetErrorMode(previous_);
    SetLastError(error);
  }

 private:
  UINT previous_;
};

}  // namespace

struct PlatformChild {
  Handle process;
  DWORD pid = 0;
  Handle captureRead;
};

void PlatformChildDeleter::operator()(PlatformChild* child) const { delete child; }

Result<PlatformChildPtr> spawnChild(const ProcessOptions& options, StreamSetup streams) {
  const std::wstring program = widen(options.program);
  std::wstring commandLine = widen(windowsCommandLine(options.program, options.arguments));
  const std::wstring workingDirectory = widen(options.workingDirectory);
  std::wstring environment;
  if (options.environment) environment = widen(windowsEnvironmentBlock(*options.environment));

  Result<ChildHandles> handles = prepareHandles(streams);
  if (!handles) return std::unexpected(handles.error());
  HandleListAttribute inherited;
  if (Status built = inherited.build(distinct(handles->standard)); !built) return std::unexpected(built.error());

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles->standard[0];
  startup.StartupInfo.hStdOutput = handles->standard[1];
  startup.StartupInfo.hStdError = handles->standard[2];
  startup.lpAttributeList = inherited.get();
  PROCESS_INFORMATION created{};
  {
    // The error mode is the process's own and children inherit it, so it is changed only for the
    // moment of one creation, and no other creation runs meanwhile.
    const std::scoped_lock creating(creationMutex);
    const WindowsChildCreation creation =
        windowsChildCreation(streams != StreamSetup::inherit, GetConsoleWindow() != nullptr, GetErrorMode());
    const ErrorModeDuringCreation errorMode(creation.errorMode);
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | creation.creationFlags,
                        options.environment ? environment.data() : nullptr,
                        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup.StartupInfo,
                        &created)) {
      return std::unexpected(lastSystemError("fork/exec", options.program));
    }
  }
  CloseHandle(created.hThread);
  auto child = PlatformChildPtr(new PlatformChild);
  child->process = Handle(created.hProcess);
  child->pid = created.dwProcessId;
  child->captureRead = std::move(handles->captureRead);
  return child;
}

std::string readCapturedOutput(PlatformChild& child) {
  std::string output;
  char buffer[16384];
  DWORD got = 0;
  // Only a failure ends the output: ERROR_BROKEN_PIPE once every write end is closed. A successful read
  // of no bytes is what a writer's zero-byte WriteFile gives on Windows, with more to come.
  while (ReadFile(child.captureRead.get(), buffer, sizeof buffer, &got, nullptr)) output.append(buffer, got);
  child.captureRead.reset();
  return output;
}

// The process handle stays open until the PlatformChild is destroyed, so waiting and terminating
// through it from different threads always name this child.
Status waitChild(PlatformChild& child) {
  if (WaitForSingleObject(child.process.get(), INFINITE) == WAIT_FAILED) return std::unexpected(lastSystemError("wait"));
  DWORD code = 0;
  if (!GetExitCodeProcess(child.process.get(), &code)) return std::unexpected(lastSystemError("wait"));
  if (code == 0) return {};
  return std::unexpected(exitStatusError(code));
}

Status killChild(PlatformChild& child) {
  if (TerminateProcess(child.process.get(), 1)) return {};
  const Error error = lastSystemError("TerminateProcess");
  // Terminating a process that has already ended fails with "access denied": that is no failure here.
  if (WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0) return {};
  return std::unexpected(error);
}

std::int64_t childId(const PlatformChild& child) { return child.pid; }

}  // namespace lumenstack::detail

namespace lumenstack {
std::int64_t currentProcessId() { return GetCurrentProcessId(); }
}  // namespace lumenstack
