// How the native service is reached for one launch, and the sidecar's command line and environment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launch/runtime_environment.h"
#include "layout.h"

namespace lumenstack {

struct nativeServiceBinding {
  std::string serverURL;    // empty in the external and message-file forms
  std::string messageFile;  // only in the message-file form
  std::string tokenFile;    // may be empty
  bool external = false;    // the endpoint comes from outside: no sidecar
  std::function<void()> cleanup = [] {};
};

// Outside the test mode: the managed service. In the test mode, the first that holds: a socket or TCP
// endpoint given from outside (external), a message file, else a test server. Cannot fail.
[[nodiscard]] nativeServiceBinding prepareNativeServiceBinding();
// The same decision over any source of variables; `lookup` gives empty for an unset variable.
[[nodiscard]] nativeServiceBinding chooseNativeServiceBinding(
    const std::function<std::string(std::string_view)>& lookup, std::string_view managedServiceURL);

// The 12 arguments after the interpreter: "-B", the script, the loopback listen settings, the port file,
// the parent process id and the service ("--message-file" or "--server-url" with its value).
[[nodiscard]] std::vector<std::string> nativeSidecarArguments(const std::string& portFile, std::int64_t processId,
                                                              const installLayout& layout,
                                                              const nativeServiceBinding& binding);

struct serviceEnvironments {
  EnvironmentList editor;   // the list plus LUMENSTACK_NATIVE_HOST_SERVICE_NONCE
  EnvironmentList sidecar;  // the editor's plus LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE when a token file is set
};
// Independent copies: changing one later changes neither the other nor `list`.
[[nodiscard]] serviceEnvironments nativeServiceEnvironments(const EnvironmentList& list, std::string_view nonce,
                                                            std::string_view tokenFile);

}  // namespace lumenstack
