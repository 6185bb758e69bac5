#include "launch/port_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "lumenstack/filesystem.h"
#include "scratch_directory.h"

namespace lumenstack {
namespace {

using namespace std::chrono_literals;

TEST(PublishedEndpoint, TrimmedContentMustBeginWithTheLoopbackPrefix) {
  const struct {
    std::string content;
    std::optional<std::string> want;
  } cases[] = {
      {"tcp://127.0.0.1:50123", "tcp://127.0.0.1:50123"},
      {"  \ttcp://127.0.0.1:50123\r\n", "tcp://127.0.0.1:50123"},
      {"tcp://127.0.0.1:", "tcp://127.0.0.1:"},
      {"tcp://127.0.0.1:x y", "tcp://127.0.0.1:x y"},               // what follows is not examined
      {"\xC2\xA0tcp://127.0.0.1:1\xE3\x80\x80", "tcp://127.0.0.1:1"},  // Unicode spaces trimmed too
      {"\v\ftcp://127.0.0.1:2\n\n", "tcp://127.0.0.1:2"},
      {"tcp://localhost:50123", std::nullopt},
      {"TCP://127.0.0.1:50123", std::nullopt},
      {"tcp://127.0.0.1", std::nullopt},
      {"x tcp://127.0.0.1:1", std::nullopt},
      {"", std::nullopt},
      {" \r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(publishedEndpoint(c.content), c.want) << "content: \"" << c.content << "\"";
  }
}

// Only the wait's result decides: inherited entries that merely hold the variable's text change nothing.
TEST(WithPublishedEndpoint, TheWaitsResultAloneDecides) {
  // The expected text is the error message with "error: " in front, the same form built from got
  // below.
  const std::string timedOut = "error: Windows native service TCP endpoint publication timed out";
  const struct {
    EnvironmentList list;
    std::optional<std::string> endpoint;
    EnvironmentList want;  // empty with `error`: the timeout
    bool error;
  } cases[] = {
      {{}, std::nullopt, {}, true},
      {{"X=LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:1"}, std::nullopt, {}, true},
      {{"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:9"}, std::nullopt, {}, true},
      {{"A=1"}, "tcp://127.0.0.1:5", {"A=1", "LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:5"}, false},
      {{"lumenstack_native_host_service_tcp=", "B=2"},
       "tcp://127.0.0.1:",
       {"LUMENSTACK_NATIVE_HOST_SERVICE_TCP=tcp://127.0.0.1:", "B=2"},
       false},
  };
  for (const auto& c : cases) {
    // A nullopt endpoint is the timeout even when the list already holds the variable, whether as
    // an entry of its own or inside another entry's value. On success the variable is set like
    // setEnvironment: the first entry in any letter case is replaced in place under the upper-case
    // name.
    const Result<EnvironmentList> got = withPublishedEndpoint(c.list, c.endpoint);
    const std::string shown = (c.list.empty() ? std::string("<empty>") : c.list.back()) + ", endpoint " +
                              c.endpoint.value_or("<none>");
    if (c.error) {
      // Success is turned into a marker string, so one comparison reports both a wrong outcome and
      // a wrong message.
      EXPECT_EQ(got ? std::string("<success>") : "error: " + got.error().message(), timedOut) << shown;
    } else {
      EXPECT_EQ(got.value_or(EnvironmentList{"<error>"}), c.want) << shown;
    }
  }
}

TEST(WaitForPublishedEndpoint, WaitsUntilAnAcceptableContentAppears) {
  const testing::ScratchDirectory scratch;
  // The port file is named service-<nonce>.port inside the given folder.
  const std::string portFile = servicePortFilePath(scratch.path(), "n");
  EXPECT_EQ(std::filesystem::path(portFile).filename().string(), "service-n.port");
  // On Windows a write can meet the poller's open handle and fail; a sidecar then writes again.
  const auto publish = [&](std::string_view text) {
    // Up to 200 tries 5 ms apart, about one second, after which the text is given up without
    // reporting.
    for (int attempt = 0; attempt < 200 && !writeOwnerOnlyFile(portFile, text); ++attempt) {
      std::this_thread::sleep_for(5ms);
    }
  };
  // At about 150 ms the sidecar publishes text the wait must reject, and only at about 300 ms the
  // accepted one, so the wait has to keep polling past an unacceptable file.
  std::thread sidecar([&] {
    std::this_thread::sleep_for(150ms);
    publish("tcp://localhost:1");  // not yet acceptable
    std::this_thread::sleep_for(150ms);
    publish(" tcp://127.0.0.1:4711\r\n");
  });
  const auto start = std::chrono::steady_clock::now();
  // Polls every 20 ms for at most 10 s.
  const std::optional<std::string> got = waitForPublishedEndpoint(portFile, 10s, 20ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  sidecar.join();
  EXPECT_EQ(got, "tcp://127.0.0.1:4711");
  // The lower bound sits below the 300 ms the accepted text needs, to allow for timer leeway. The
  // upper bound is far under 10 s, showing the wait returned on success and did not run to its
  // limit.
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 5s);
}

TEST(WaitForPublishedEndpoint, GivesUpAtTheLimit) {
  const testing::ScratchDirectory scratch;
  const std::string wrong = scratch.file("wrong.port");
  ASSERT_TRUE(writeOwnerOnlyFile(wrong, "tcp://LOCALHOST:1"));
  // A missing file and a file whose host is not the loopback address must both run the full 300 ms
  // and yield nullopt; the 3 s bound catches a wait that overruns its limit.
  for (const std::string& portFile : {scratch.file("missing.port"), wrong}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForPublishedEndpoint(portFile, 300ms, 50ms), std::nullopt) << portFile;
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms) << portFile;
    EXPECT_LT(waited, 3s) << portFile;
  }
}

}  // namespace
}  // namespace lumenstack
