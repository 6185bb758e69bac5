// The contract checks allocate nothing. This program replaces the global allocation functions with
// counting ones and runs every path of the checks between two readings of the count.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "presentation_contract.h"
#include "self_test.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) std::abort();
  return block;
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace lumenstack::bridge {
namespace {

// Without this, a replacement the linker ignored would make the real test pass vacuously.
TEST(Allocation, CounterSeesAllocations) {
  const std::size_t before = allocations.load();
  void* volatile block = ::operator new(64);
  ::operator delete(block);
  EXPECT_EQ(allocations.load(), before + 1);
}

TEST(Allocation, ChecksAllocateNothing) {
  // Long texts so that any copy into a std::string would need the heap.
  const std::string longHostId(160, 'h');
  presentationRecord otherHost = samplePresentation;
  otherHost.host_id = longHostId;
  presentationRecord malformed = samplePresentation;
  malformed.context_sha256 = "0000000000000000000000000000000000000000000000000000000000000000";
  presentationRecord otherPolicy = samplePresentation;
  otherPolicy.mutation_workflow = "server_owned_candidate_evidence_review_apply_rollback_x";
  presentationRecord fraction = samplePresentation;
  fraction.issued_at = "2026-07-26T01:00:00.123456Z";
  hostIdentity otherPayload = sampleHost;
  otherPayload.host_payload_sha256 = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";

  const std::size_t before = allocations.load();
  const int results[] = {
      validatePresentation(sampleHost, samplePresentation, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(sampleHost, otherPolicy, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(sampleHost, malformed, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(sampleHost, fraction, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(sampleHost, otherHost, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(otherPayload, samplePresentation, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
      validatePresentation(sampleHost, samplePresentation, sampleIssueTime, sampleExpiryTime, sampleExpiryTime),
  };
  std::int64_t parsed = 0;
  const bool parsedFraction = parseUtcTimestamp(fraction.issued_at, &parsed);
  const bool selfTest = runSelfTest();
  const std::size_t after = allocations.load();

  EXPECT_EQ(after, before) << "allocations during the checks";
  // The paths above are the ones meant: pass, policy, form, time, host, payload, window.
  const int want[] = {0, 2, 1, 1, 3, 4, 5};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(results[i], want[i]) << "call " << i;
  EXPECT_TRUE(parsedFraction);
  EXPECT_TRUE(selfTest);
}

}  // namespace
}  // namespace lumenstack::bridge
