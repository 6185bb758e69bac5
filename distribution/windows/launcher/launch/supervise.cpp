/*
 * Runs one launch end to end: it draws a nonce, writes the receipt and adds the launch's identity
 * to the environment. Unless the binding is external, it starts the native sidecar and waits for
 * the sidecar's published endpoint. It then starts the editor and supervises it. A CleanupStack
 * collects tear-down steps as each resource appears, and its destructor runs them in reverse on
 * every return, successful or failed. superviseEditor races the editor's exit against the
 * interrupt through an EditorOutcome fed by a waiting thread.
 */
#include "launch/supervise.h"

#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "launch/editor_outcome.h"
#include "launch/launch_nonce.h"
#include "launch/port_file.h"
#include "launch/preflight_receipt.h"
#include "launch/service_binding.h"
#include "lumenstack/console_session.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/process.h"

namespace lumenstack {
namespace {

// These are the overall limit and the polling interval handed to waitForPublishedEndpoint for the
// port file.
constexpr std::chrono::milliseconds publicationLimit{15000};
constexpr std::chrono::milliseconds publicationPoll{100};

// Clean-ups registered along the launch, run last-registered-first on every way out.
class CleanupStack {
 public:
  CleanupStack() = default;
  // Copying is deleted, so the single owner's destructor runs each step exactly once.
  CleanupStack(const CleanupStack&) = delete;
  CleanupStack& operator=(const CleanupStack&) = delete;
  ~CleanupStack() {
    // Steps run in reverse, so later steps run first. For example, the binding cleanup, pushed
    // first, runs after the sidecar is killed and its port file removed.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) (*step)();
  }
  void push(std::function<void()> step) { steps_.push_back(std::move(step)); }

 private:
  std::vector<std::function<void()>> steps_;
};

// Runs the editor to its end or until the interrupt, whichever comes first. The wait task is joined on
// both ways, so the editor is never left running and the task never outlives the call.
Status superviseEditor(CancelContext& interrupt, ChildProcess& editor, const std::string& editorTarget) {
  EditorOutcome outcome(interrupt);
  // The thread captures by reference; those references stay valid because the thread is joined
  // before the function returns.
  std::thread waitTask([&] { outcome.put(editor.wait()); });
  const EditorOutcome::First first = outcome.waitFirst();
  // Killing the editor ends the pending wait, so the take and join below are not left waiting on a
  // running editor.
  if (first == EditorOutcome::First::cancellation) (void)editor.kill();
  // The status is collected on both paths; after a cancellation it is set aside in favour of the
  // cancellation error.
  const Status ended = outcome.take();
  waitTask.join();
  if (first == EditorOutcome::First::cancellation) return fail(std::string(contextCanceledText));
  if (!ended) return wrap(editorTarget + " exited unsuccessfully", ended.error());
  return {};
}

}  // namespace

Status launchAndSupervise(CancelContext& interrupt, EnvironmentList environment, const std::string& stateRoot,
                          const installLayout& layout, const verifiedInstall& install,
                          const std::vector<std::string>& editorArguments) {
  // Declared before the clean-ups that refer to them, so they outlive those clean-ups.
  nativeServiceBinding binding;
  std::optional<ChildProcess> sidecar;
  std::string portFile;
  CleanupStack cleanups;

  const Result<std::string> drawn = drawLaunchNonce();
  // The nonce is drawn before anything is written, so a failure here leaves no file behind.
  if (!drawn) return std::unexpected(drawn.error());
  const std::string& nonce = *drawn;

  const std::string receiptPath = preflightReceiptPath(stateRoot, nonce);
  // The receipt is written before any child starts, so the path named in the children's
  // environment already exists when they read it.
  if (Status written = writePreflightReceipt(receiptPath, preflightReceiptText(layout, install, nonce)); !written) {
    return written;
  }

  const std::string& hostPayload = install.nativeManifest.HostBridge.PayloadSHA256;
  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_LAUNCH_NONCE", nonce);
  // The same nonce serves as both the launch nonce and the host instance id.
  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_HOST_INSTANCE_ID", nonce);
  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_PREFLIGHT_RECEIPT", receiptPath);
  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_HOST_SOURCE_IDENTITY_SHA256", hostPayload);

  binding = prepareNativeServiceBinding();
  // Pushed first, so it runs last, after the sidecar step.
  cleanups.push([&binding] { binding.cleanup(); });

  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_LAUNCHER_PATH", layout.launcher);
  environment = setEnvironment(std::move(environment), "LUMENSTACK_NATIVE_STATE_ROOT", stateRoot);

  // With an external binding, the editor gets this list as it stands, with no service nonce and no
  // endpoint.
  EnvironmentList editorEnvironment = environment;
  if (!binding.external) {
    portFile = servicePortFilePath(stateRoot, nonce);
    serviceEnvironments environments = nativeServiceEnvironments(environment, nonce, binding.tokenFile);
    Result<ChildProcess> started = ChildProcess::start(
        {
            .program = layout.python,
            .arguments = nativeSidecarArguments(portFile, currentProcessId(), layout, binding),
            .workingDirectory = layout.bin,
            .environment = std::move(environments.sidecar),
            .streams = ChildStreams::null,
        },
        &interrupt);
    if (started) sidecar.emplace(std::move(*started));
    // Pushed even when the start failed. The optional then stays empty, so nothing is killed, but
    // any file at the port path is still removed.
    cleanups.push([&sidecar, &portFile] {
      if (sidecar) {
        (void)sidecar->kill();
        (void)sidecar->wait();
      }
      (void)removeFile(portFile);
    });
    // Returning here runs the cleanup just pushed.
    if (!started) return wrap("start native sidecar", started.error());

    Result<EnvironmentList> published = withPublishedEndpoint(
        std::move(environments.editor), waitForPublishedEndpoint(portFile, publicationLimit, publicationPoll));
    if (!published) return std::unexpected(published.error());
    editorEnvironment = std::move(*published);
  }

  Result<ChildProcess> editor = ChildProcess::start(
      {
          .program = layout.editor,
          .arguments = editorArguments,
          .workingDirectory = layout.bin,
          .environment = std::move(editorEnvironment),
          .streams = ChildStreams::inherit,
      },
      &interrupt);
  // A failed editor start returns through the cleanups, which stop the sidecar.
  if (!editor) return wrap("start " + layout.editorTarget, editor.error());
  hideOwnConsoleWindow();  // a failure shows it again (holdOwnConsoleAfterFailure)
  // The sidecar lives until this returns; the cleanup stack then kills it and removes the port
  // file.
  return superviseEditor(interrupt, *editor, layout.editorTarget);
}

}  // namespace lumenstack
