/*
 * Launcher entry point. It parses options, applies the process identity, locates the package from
 * the executable's own path, configures DLL search for it, verifies the installation against the
 * build's expected hashes and probes the compiled host. It then either prints diagnostics or runs
 * a launch under console-interrupt handling. The first failing step ends run with its error, which
 * launcherMain prints before holding the console and returning the failure status.
 */
#include "main.h"

#include <utility>

#include "build_settings.h"
#include "diagnostics_document.h"
#include "launch/editor_target.h"
#include "launch/runtime_environment.h"
#include "launch/supervise.h"
#include "layout.h"
#include "lumenstack/cancellation.h"
#include "lumenstack/console.h"
#include "lumenstack/console_session.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/interrupt.h"
#include "manifest/probe.h"
#include "manifest/verification.h"
#include "options.h"
#include "process_settings.h"
#include "startup_error.h"

namespace lumenstack {
namespace {

Status runLaunchMode(const options& parsed, const installLayout& layout, const verifiedInstall& install) {
  Result<normalizedEditorArguments> arguments = normalizeEditorArguments(layout.editorTarget, parsed.files);
  // Arguments are normalized first, because their requested design path goes into the environment.
  if (!arguments) return std::unexpected(arguments.error());
  Result<runtimeEnvironment> runtime = prepareRuntimeEnvironment(arguments->requestedDesignPath, layout);
  if (!runtime) return std::unexpected(runtime.error());
  // Cancelled at the first console interrupt while the launch runs; later interrupts are absorbed, and
  // the interception ends with this call.
  CancelContext interrupt;
  // Interception lasts only for this scope, and launchAndSupervise sees a cancellation through the
  // same context.
  const InterruptScope interception(interrupt);
  return launchAndSupervise(interrupt, std::move(runtime->environment), runtime->stateDirectory, layout, install,
                            arguments->editorArguments);
}

}  // namespace

Status run(const std::vector<std::string>& arguments) {
  std::string parserOutput;
  Result<options> parsed = parseOptions(arguments, parserOutput);
  if (!parsed) {
    (void)writeStandardError(parserOutput);
    return std::unexpected(parsed.error());
  }
  if (Status identity = applyProcessIdentity(); !identity) {
    return wrap("apply Windows application identity", identity.error());
  }
  Result<std::string> launcherPath = currentExecutablePath();
  if (!launcherPath) return wrap("locate launcher", launcherPath.error());
  Result<installLayout> layout = discoverLayout(*launcherPath, parsed->editorTarget, parsed->files);
  if (!layout) return std::unexpected(layout.error());
  // DLL search is configured before verification and probing, as soon as the layout is known.
  if (Status dllSearch = configurePackageDLLSearch(*layout); !dllSearch) {
    return wrap("configure package-owned DLL search", dllSearch.error());
  }
  Result<verifiedInstall> install = verifyInstallation(std::string(build::expectedPackageManifestSHA256()),
                                                       std::string(build::expectedSourceSHA()), *layout);
  if (!install) return std::unexpected(install.error());
  CancelContext probeContext;  // never cancelled: the probes run to their end
  if (Status probed = probeCompiledHost(*install, probeContext, *layout); !probed) {
    return std::unexpected(probed.error());
  }
  // Diagnostics and self-test share one path, and neither launches the editor.
  if (parsed->diagnostics || parsed->selfTest) return printDiagnostics(*layout, *install);
  return runLaunchMode(*parsed, *layout, *install);
}

int launcherMain(const std::vector<std::string>& arguments) {
  (void)processConsolePlan();  // decided before any child shares the console
  const Status status = run(arguments);
  // The process returns 0 only when every step succeeded.
  if (status) return 0;
  (void)writeStandardError(startupErrorLines(status.error().message()));
  holdOwnConsoleAfterFailure();
  // Every failure, whatever step it came from, gives the same launcherFailureStatus.
  return launcherFailureStatus;
}

}  // namespace lumenstack
