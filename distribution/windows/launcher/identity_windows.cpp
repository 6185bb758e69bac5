// The application identity: shell32's SetCurrentProcessExplicitAppUserModelID, bound once per process.
#include <windows.h>

#include <mutex>

#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "process_settings.h"

namespace lumenstack {
namespace {

using SetAppUserModelID = HRESULT(WINAPI*)(PCWSTR);

// Prepared before main (a constant-initialised object); shell32 is loaded from the system directory and
// the procedure found by name at the first call, once, and the outcome kept for the life of the process.
class LazyShellProcedure {
 public:
  [[nodiscard]] Result<SetAppUserModelID> get() {
    std::call_once(once_, [this] { resolve(); });
    if (!failure_.empty()) return fail(failure_);
    return procedure_;
  }

 private:
  void resolve() {
    HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (shell32 == nullptr) {
      failure_ = "load shell32.dll: " + windowsErrorText(GetLastError());
      return;
    }
    FARPROC found = GetProcAddress(shell32, "SetCurrentProcessExplicitAppUserModelID");
    if (found == nullptr) {
      failure_ = "find SetCurrentProcessExplicitAppUserModelID in shell32.dll: " + windowsErrorText(GetLastError());
      return;
    }
    procedure_ = reinterpret_cast<SetAppUserModelID>(reinterpret_cast<void (*)()>(found));
  }

  std::once_flag once_;
  SetAppUserModelID procedure_ = nullptr;
  std::string failure_;
};

LazyShellProcedure setCurrentProcessExplicitAppUserModelID;

}  // namespace

Status applyProcessIdentity() {
  Result<SetAppUserModelID> procedure = setCurrentProcessExplicitAppUserModelID.get();
  if (!procedure) return std::unexpected(procedure.error());
  const std::wstring identity = widen(packageAppUserModelID);
  const HRESULT result = (*procedure)(identity.c_str());
  const DWORD lastError = GetLastError();
  const auto code = static_cast<std::uint32_t>(result);
  if (isSuccessHRESULT(code)) return {};
  return std::unexpected(appUserModelIDError(code, windowsErrorText(lastError)));
}

}  // namespace lumenstack
