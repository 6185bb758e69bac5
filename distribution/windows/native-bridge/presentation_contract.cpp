/*
 * Decides whether a presentation record may be accepted by a host. validatePresentation chains the
 * checks: the policy values, the form of both records, the exact timestamps, the host and payload
 * bindings, then the time window. Each failure maps to its own result code. Protocol, schema and
 * mutation values come from bridge_constants.h, the same constants the identity report prints.
 */
#include "presentation_contract.h"

#include "bridge_constants.h"
#include "text_rules.h"

namespace lumenstack::bridge {
namespace {

// The mutation policy: a presentation grants no authority, changes go through the server-owned
// workflow, and the host may only read candidate presentations.
constexpr std::string_view requiredProduct = "lumenstack-kicad";
// These static_asserts pin each length, so editing a string also requires updating its assert.
static_assert(requiredProduct.size() == 16);
constexpr std::string_view requiredMutationWorkflow = "server_owned_candidate_evidence_review_apply_rollback";
static_assert(requiredMutationWorkflow.size() == 53);
constexpr std::string_view requiredCapability = "candidate_presentation_read";
static_assert(requiredCapability.size() == 27);

// A revision above this bound fails isWellFormedPresentation.
constexpr std::uint64_t largestRevision = 2147483647;  // 2^31 - 1: a signed 32-bit reader must hold it

bool meetsPolicy(const hostIdentity& host, const presentationRecord& presentation) noexcept {
  return presentation.product == requiredProduct && presentation.protocol == protocol &&
         !presentation.mutation_authority && presentation.mutation_workflow == requiredMutationWorkflow &&
         presentation.trusted_project_mutation == trustedProjectMutation && host.capability == requiredCapability;
}

bool isWellFormedHost(const hostIdentity& host) noexcept {
  return meetsHostIdRule(host.host_id) && host.kicad_version == kicadVersion &&
         meetsDigestRule(host.host_payload_sha256);
}

// Parsing must succeed and give exactly the expected value. "1970-01-01T00:00:00.5Z" denotes
// 500000 but not 500001.
bool denotes(std::string_view timestamp, std::int64_t expected) noexcept {
  std::int64_t parsed = 0;
  return parseUtcTimestamp(timestamp, &parsed) && parsed == expected;
}

// Closed at the issue time, open at the expiry time, and never empty.
bool isWithinWindow(std::int64_t issueTime, std::int64_t expiryTime, std::int64_t currentTime) noexcept {
  // With issue 0 and expiry 10, current time 0 is accepted and 10 is not. Equal issue and expiry
  // times are always refused.
  return expiryTime > issueTime && issueTime <= currentTime && currentTime < expiryTime;
}

}  // namespace

bool isWellFormedPresentation(const presentationRecord& p) noexcept {
  // These checks cover the record's own form only; the comparisons with the host come later in
  // validatePresentation.
  return p.schema_version == presentationSchema && meetsHostIdRule(p.host_id) && p.kicad_version == kicadVersion &&
         meetsDigestRule(p.host_payload_sha256) && meetsNameRule(p.context_id, contextIdMaximumLength) &&
         meetsDigestRule(p.context_sha256) && isUtcTimestamp(p.issued_at) && isUtcTimestamp(p.expires_at) &&
         meetsNameRule(p.scope, scopeMaximumLength) && meetsNameRule(p.subject, subjectMaximumLength) &&
         meetsDigestRule(p.subject_sha256) && meetsDigestRule(p.evidence_sha256) && p.revision <= largestRevision;
}

int validatePresentation(const hostIdentity& host, const presentationRecord& presentation,
                         std::int64_t expectedIssueTime, std::int64_t expectedExpiryTime,
                         std::int64_t currentTime) noexcept {
  // Policy runs first, so a record that breaks policy and is also malformed reports
  // presentationPolicyRefused.
  if (!meetsPolicy(host, presentation)) return presentationPolicyRefused;
  if (!isWellFormedHost(host) || !isWellFormedPresentation(presentation)) return presentationMalformed;
  if (!denotes(presentation.issued_at, expectedIssueTime) || !denotes(presentation.expires_at, expectedExpiryTime)) {
    return presentationMalformed;
  }
  // The bindings are compared only once both records are known to be well formed.
  if (presentation.host_id != host.host_id) return presentationOtherHost;
  if (presentation.host_payload_sha256 != host.host_payload_sha256) return presentationOtherPayload;
  // The expected times are used here because they are now known to equal the record's timestamps.
  if (!isWithinWindow(expectedIssueTime, expectedExpiryTime, currentTime)) return presentationOutsideWindow;
  return presentationAccepted;
}

}  // namespace lumenstack::bridge
