/*
 * Finds, reads and parses the sidecar's port file. servicePortFilePath names it after the launch
 * nonce. waitForPublishedEndpoint polls readWholeFile and publishedEndpoint until a deadline, and
 * withPublishedEndpoint turns the wait's result into the editor environment or the timeout error.
 */
#include "launch/port_file.h"

#include <array>
#include <thread>
#include <utility>

#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"

namespace lumenstack {
namespace {

// Unicode White_Space beyond ASCII, as UTF-8: U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000.
constexpr std::array<std::string_view, 19> wideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// These are the six characters that C's isspace accepts in the C locale.
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The length of the white space at the front (or, with fromEnd, the back) of `text`, 0 when none.
std::size_t spaceLength(std::string_view text, bool fromEnd) {
  if (text.empty()) return 0;
  // The ASCII test checks one byte. The wide forms are compared as whole byte sequences, so a
  // broken sequence at either end is never cut.
  if (isAsciiSpace(fromEnd ? text.back() : text.front())) return 1;
  for (const std::string_view space : wideSpaces) {
    if (fromEnd ? text.ends_with(space) : text.starts_with(space)) return space.size();
  }
  return 0;
}

std::string_view trimSpace(std::string_view text) {
  while (const std::size_t n = spaceLength(text, false)) text.remove_prefix(n);
  while (const std::size_t n = spaceLength(text, true)) text.remove_suffix(n);
  return text;
}

}  // namespace

std::string servicePortFilePath(const std::string& stateRoot, std::string_view nonce) {
  const std::string name = "service-" + std::string(nonce) + ".port";
  return hostpath::join({stateRoot, name});
}

std::optional<std::string> publishedEndpoint(std::string_view content) {
  const std::string_view endpoint = trimSpace(content);
  if (!endpoint.starts_with(publishedEndpointPrefix)) return std::nullopt;
  return std::string(endpoint);
}

std::optional<std::string> waitForPublishedEndpoint(const std::string& portFile, std::chrono::milliseconds limit,
                                                    std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A steady clock keeps wall-clock changes out of the deadline. A limit of zero reads nothing,
  // and the last sleep can run past the deadline by up to one step.
  while (std::chrono::steady_clock::now() < deadline) {
    // An unreadable file or content without the prefix, such as a half-written file, just leads to
    // the next poll.
    if (const Result<std::string> content = readWholeFile(portFile)) {
      if (std::optional<std::string> endpoint = publishedEndpoint(*content)) return endpoint;
    }
    std::this_thread::sleep_for(step);
  }
  return std::nullopt;
}

Result<EnvironmentList> withPublishedEndpoint(EnvironmentList editorEnvironment,
                                              const std::optional<std::string>& endpoint) {
  if (!endpoint) return fail(std::string(publicationTimedOutText));
  // setEnvironment replaces an inherited entry of that name in any letter case rather than adding
  // a second one.
  return setEnvironment(std::move(editorEnvironment), "LUMENSTACK_NATIVE_HOST_SERVICE_TCP", *endpoint);
}

}  // namespace lumenstack
