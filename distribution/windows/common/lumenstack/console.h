// Exact-byte writes to the process's standard streams: what is given is what arrives (LF stays LF,
// binary mode on Windows), in as few system writes as the stream allows.
#pragma once

#include <string_view>

namespace lumenstack {

// True when every byte was written.
bool writeStandardOutput(std::string_view bytes);
bool writeStandardError(std::string_view bytes);

}  // namespace lumenstack
