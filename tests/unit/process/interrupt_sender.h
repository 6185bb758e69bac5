// Sends the console interrupt to the test process as a user would: SIGINT to the whole process on
// POSIX (not raise(), which would aim at the calling thread only), CTRL_C_EVENT on Windows.
#pragma once

namespace lumenstack::testing {

[[nodiscard]] bool sendConsoleInterrupt();

}  // namespace lumenstack::testing
