// Exact-byte writes to the process's standard streams: what is given is what arrives (LF stays LF,
// binary mode on Windows), in as few system writes as the stream allows.
#pragma once

#include <string_view>

#include "lumenstack/error.h"

namespace lumenstack {

// Success when every byte was written; otherwise "write standard output: <the system's reason>" (or
// standard error), also when the stream is missing or closed.
Status writeStandardOutput(std::string_view bytes);
Status writeStandardError(std::string_view bytes);

}  // namespace lumenstack
