/*
 * Decides how one launch reaches the native service, and builds the sidecar's command line and the
 * editor's and sidecar's environments. chooseNativeServiceBinding holds the decision over any
 * lookup function, so it can be tested. prepareNativeServiceBinding feeds it the process
 * environment and the build's managed URL. The resulting binding then drives
 * nativeSidecarArguments and nativeServiceEnvironments during the launch.
 */
#include "launch/service_binding.h"

#include "build_settings.h"
#include "lumenstack/environment.h"

namespace lumenstack {

nativeServiceBinding chooseNativeServiceBinding(const std::function<std::string(std::string_view)>& lookup,
                                                std::string_view managedServiceURL) {
  nativeServiceBinding binding;
  // Any value other than exactly "1" counts as production, and none of the test variables below is
  // consulted.
  if (lookup("LUMENSTACK_LAUNCH_TEST_MODE") != "1") {
    binding.serverURL = managedServiceURL;
    return binding;
  }
  // Either endpoint variable is enough on its own. The binding then carries no URL, message file
  // or token file.
  if (!lookup("LUMENSTACK_NATIVE_HOST_SERVICE_SOCKET").empty() ||
      !lookup("LUMENSTACK_NATIVE_HOST_SERVICE_TCP").empty()) {
    binding.external = true;
    return binding;
  }
  if (std::string messageFile = lookup("LUMENSTACK_NATIVE_HOST_SERVICE_MESSAGE_FILE"); !messageFile.empty()) {
    binding.messageFile = std::move(messageFile);
    return binding;
  }
  // Test server: an unset URL falls back to the managed one, and the token file is passed through
  // as given, possibly empty.
  binding.serverURL = lookup("LUMENSTACK_NATIVE_SERVER_URL");
  if (binding.serverURL.empty()) binding.serverURL = managedServiceURL;
  binding.tokenFile = lookup("LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE");
  return binding;
}

nativeServiceBinding prepareNativeServiceBinding() {
  return chooseNativeServiceBinding([](std::string_view name) { return getEnvironment(name); },
                                    build::managedServiceURL());
}

std::vector<std::string> nativeSidecarArguments(const std::string& portFile, std::int64_t processId,
                                                const installLayout& layout, const nativeServiceBinding& binding) {
  // A message file takes precedence whenever one is set. For example, {serverURL "", messageFile
  // "m"} ends the list with "--message-file", "m".
  const bool usesMessageFile = !binding.messageFile.empty();
  // Port "0" is paired with a port file, and the launcher later waits on that file for the
  // published endpoint.
  return {
      "-B",
      layout.sidecar,
      "--tcp-host",
      "127.0.0.1",
      "--tcp-port",
      "0",
      "--tcp-port-file",
      portFile,
      "--parent-pid",
      std::to_string(processId),
      usesMessageFile ? "--message-file" : "--server-url",
      usesMessageFile ? binding.messageFile : binding.serverURL,
  };
}

serviceEnvironments nativeServiceEnvironments(const EnvironmentList& list, std::string_view nonce,
                                              std::string_view tokenFile) {
  EnvironmentList editor = setEnvironment(list, "LUMENSTACK_NATIVE_HOST_SERVICE_NONCE", nonce);
  // The sidecar's list is a copy of the editor's, so the token file added below never reaches the
  // editor.
  EnvironmentList sidecar = editor;
  if (!tokenFile.empty()) sidecar = setEnvironment(std::move(sidecar), "LUMENSTACK_NATIVE_OPERATOR_TOKEN_FILE", tokenFile);
  return {.editor = std::move(editor), .sidecar = std::move(sidecar)};
}

}  // namespace lumenstack
