// What process.cpp needs from process_windows.cpp and process_posix.cpp. Every function here turns OS
// failures into Error values; nothing above sees a handle, a pid or an OS error code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lumenstack/error.h"
#include "lumenstack/process.h"

namespace lumenstack::detail {

enum class StreamSetup {
  inherit,  // the launcher's standard streams (the null device for any the launcher lacks)
  null,     // the null device for all three
  capture,  // the null device as input; output and error into one pipe, read by readCapturedOutput
};

struct PlatformChild;
struct PlatformChildDeleter {
  void operator()(PlatformChild* child) const;
};
using PlatformChildPtr = std::unique_ptr<PlatformChild, PlatformChildDeleter>;

[[nodiscard]] Result<PlatformChildPtr> spawnChild(const ProcessOptions& options, StreamSetup streams);
// Everything the child (and anything it passed the pipe on to) writes, until the last writer closes it.
[[nodiscard]] std::string readCapturedOutput(PlatformChild& child);
// Both are safe from different threads at once; neither can reach another process that reuses the id.
[[nodiscard]] Status waitChild(PlatformChild& child);
[[nodiscard]] Status killChild(PlatformChild& child);
[[nodiscard]] std::int64_t childId(const PlatformChild& child);

// "exit status N", the error of a child that ended with a non-zero code.
[[nodiscard]] Error exitStatusError(std::uint64_t code);

}  // namespace lumenstack::detail
