// The DLL search order: kernel32's SetDefaultDllDirectories and AddDllDirectory, found by name afresh
// in each call (the call happens once per run), then the portable rules of configurePackageDLLSearchWith.
#include <windows.h>

#include "lumenstack/system_error.h"
#include "lumenstack/text.h"
#include "process_settings.h"

namespace lumenstack {
namespace {

template <class Procedure>
Result<Procedure> findKernel32Procedure(const char* name) {
  // GetModuleHandleW only looks up an already loaded module and does not load or add a reference,
  // so nothing needs freeing.
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel32 == nullptr ? nullptr : GetProcAddress(kernel32, name);
  if (found == nullptr) return fail("find " + std::string(name) + " in kernel32.dll: " + windowsErrorText(GetLastError()));
  // FARPROC is cast through a plain function pointer type before the final cast to the typed
  // procedure.
  return reinterpret_cast<Procedure>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

Status configurePackageDLLSearch(const installLayout& layout) {
  using SetDefault = BOOL(WINAPI*)(DWORD);
  using Add = DLL_DIRECTORY_COOKIE(WINAPI*)(PCWSTR);
  // Both procedures are looked up before either is called, so a missing one fails before the
  // process's search order is touched.
  const Result<SetDefault> setDefault = findKernel32Procedure<SetDefault>("SetDefaultDllDirectories");
  if (!setDefault) return std::unexpected(setDefault.error());
  const Result<Add> add = findKernel32Procedure<Add>("AddDllDirectory");
  if (!add) return std::unexpected(add.error());

  const dllSearchProcedures procedures{
      [set = *setDefault](std::uint32_t flags) -> Status {
        // SetDefaultDllDirectories returns nonzero on success. GetLastError is read right after
        // the failing call, before anything else can overwrite it.
        if (set(flags) != 0) return {};
        return fail(windowsErrorText(GetLastError()));
      },
      [add = *add](const std::string& directory) -> Status {
        // The UTF-8 directory is widened to UTF-16. The returned cookie is dropped, so the added
        // directory stays for the life of the process.
        const std::wstring path = widen(directory);
        if (add(path.c_str()) != nullptr) return {};
        return fail(windowsErrorText(GetLastError()));
      },
  };
  return configurePackageDLLSearchWith(procedures, layout);
}

}  // namespace lumenstack
