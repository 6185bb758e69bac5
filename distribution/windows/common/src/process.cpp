// The portable part of child processes: the binding to a cancellation context and the captured run.
#include <string>
#include <utility>

#include "lumenstack/process.h"
#include "lumenstack/text.h"
#include "process_platform.h"

namespace lumenstack {
namespace {

// Kills the child when the context is cancelled, for as long as the binding lives. Removing the
// callback waits for a cancellation in progress, so the child outlives every kill made through it.
class ContextBinding {
 public:
  ContextBinding() = default;
  ContextBinding(CancelContext& context, detail::PlatformChild& child)
      : context_(&context), id_(context.onCancel([&child] { (void)detail::killChild(child); })) {}
  ContextBinding(const ContextBinding&) = delete;
  ContextBinding& operator=(const ContextBinding&) = delete;
  ~ContextBinding() {
    if (context_ != nullptr) context_->removeCallback(id_);
  }

 private:
  CancelContext* context_ = nullptr;
  std::size_t id_ = 0;
};

struct BoundChild {
  detail::PlatformChildPtr child;  // declared first: destroyed after the binding that refers to it
  std::unique_ptr<ContextBinding> binding;
};

// A NUL would cut the entry short on POSIX and, in a Windows environment block, begin another entry:
// a value read from outside could add a variable of its own.
Status refuseNulInEnvironment(const std::optional<std::vector<std::string>>& environment) {
  if (!environment) return {};
  for (const std::string& entry : *environment) {
    if (entry.find('\0') == std::string::npos) continue;
    return fail("environment variable " + quoted(std::string_view(entry).substr(0, entry.find('='))) + " contains NUL");
  }
  return {};
}

Result<BoundChild> startBound(const ProcessOptions& options, detail::StreamSetup streams, CancelContext* context) {
  if (context != nullptr && context->isCancelled()) return fail(std::string(contextCanceledText));
  if (Status clean = refuseNulInEnvironment(options.environment); !clean) return std::unexpected(clean.error());
  Result<detail::PlatformChildPtr> child = detail::spawnChild(options, streams);
  if (!child) return std::unexpected(child.error());
  BoundChild bound{std::move(*child), nullptr};
  // A cancellation between the check above and here runs the callback at once and kills the child.
  if (context != nullptr) bound.binding = std::make_unique<ContextBinding>(*context, *bound.child);
  return bound;
}

detail::StreamSetup setupFor(ChildStreams streams) {
  return streams == ChildStreams::null ? detail::StreamSetup::null : detail::StreamSetup::inherit;
}

}  // namespace

struct ChildProcess::State {
  BoundChild bound;
};

Result<ChildProcess> ChildProcess::start(const ProcessOptions& options, CancelContext* context) {
  Result<BoundChild> bound = startBound(options, setupFor(options.streams), context);
  if (!bound) return std::unexpected(bound.error());
  return ChildProcess(std::make_shared<State>(State{std::move(*bound)}));
}

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;
ChildProcess::~ChildProcess() = default;

std::int64_t ChildProcess::id() const { return detail::childId(*state_->bound.child); }
Status ChildProcess::wait() { return detail::waitChild(*state_->bound.child); }
Status ChildProcess::kill() { return detail::killChild(*state_->bound.child); }

CapturedRun runCapturingOutput(const std::string& program, const std::vector<std::string>& arguments,
                               CancelContext* context, const std::string& workingDirectory) {
  const ProcessOptions options{program, arguments, workingDirectory, std::nullopt, ChildStreams::null};
  Result<BoundChild> bound = startBound(options, detail::StreamSetup::capture, context);
  if (!bound) return CapturedRun{{}, std::unexpected(bound.error())};
  std::string output = detail::readCapturedOutput(*bound->child);
  Status exit = detail::waitChild(*bound->child);
  return CapturedRun{std::move(output), std::move(exit)};
}

namespace detail {
Error exitStatusError(std::uint64_t code) { return Error("exit status " + std::to_string(code)); }
}  // namespace detail

}  // namespace lumenstack
