// The portable rules of the Windows process settings; the *_windows.cpp files make the system calls.
#include "process_settings.h"

#include <cstdio>

namespace lumenstack {

Status configurePackageDLLSearchWith(const dllSearchProcedures& procedures, const installLayout& layout) {
  if (Status set = procedures.setDefaultDllDirectories(packageDLLSearchFlags); !set) return set;
  for (const std::string* directory : {&layout.bin, &layout.lib}) {
    // The cookie is not kept: the directory stays in the search list for the life of the process.
    if (Status added = procedures.addDllDirectory(*directory); !added) {
      return wrap("AddDllDirectory(" + *directory + ")", added.error());
    }
  }
  return {};
}

bool isSuccessHRESULT(std::uint32_t hresult) { return static_cast<std::int32_t>(hresult) >= 0; }

Error appUserModelIDError(std::uint32_t hresult, std::string_view lastErrorText) {
  char code[11];
  std::snprintf(code, sizeof code, "0x%08x", static_cast<unsigned>(hresult));
  std::string text = "set Lumenstack AppUserModelID: HRESULT ";
  text.append(code).append(" (").append(lastErrorText).append(")");
  return Error(std::move(text));
}

}  // namespace lumenstack
