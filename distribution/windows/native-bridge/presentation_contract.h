// The presentation contract: when a presentation record issued for one KiCad host may be accepted by
// that host. Records hold views they do not own; every check reads only within a view's length,
// copies nothing, allocates nothing and throws nothing. Texts compare by length, then byte for byte,
// with no case folding or trimming.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumenstack::bridge {

struct hostIdentity {
  std::string_view host_id;
  std::string_view kicad_version;
  std::string_view capability;
  std::string_view host_payload_sha256;
};

struct presentationRecord {
  std::string_view schema_version;
  std::string_view host_id;
  std::string_view product;
  std::string_view protocol;
  std::string_view kicad_version;
  std::string_view host_payload_sha256;
  std::string_view context_id;
  std::string_view context_sha256;
  std::string_view issued_at;
  std::string_view expires_at;
  std::string_view scope;
  std::string_view subject;
  std::uint64_t revision = 0;
  std::string_view subject_sha256;
  std::string_view evidence_sha256;
  bool mutation_authority = false;
  std::string_view mutation_workflow;
  std::string_view trusted_project_mutation;
};

// Result codes of validatePresentation. The checks run in the order policy, form, host binding,
// payload binding, window; the first one that fails decides.
inline constexpr int presentationAccepted = 0;
inline constexpr int presentationMalformed = 1;       // a rule of either record, or a time mismatch
inline constexpr int presentationPolicyRefused = 2;   // a fixed value, or the host's capability
inline constexpr int presentationOtherHost = 3;       // host_id differs from the host's
inline constexpr int presentationOtherPayload = 4;    // host_payload_sha256 differs from the host's
inline constexpr int presentationOutsideWindow = 5;   // not valid at the current time

// Times are signed microseconds since 1970-01-01T00:00:00Z. issued_at and expires_at must denote the
// expected times exactly; the window [issue, expiry) must be non-empty and hold currentTime.
[[nodiscard]] int validatePresentation(const hostIdentity& host, const presentationRecord& presentation,
                                       std::int64_t expectedIssueTime, std::int64_t expectedExpiryTime,
                                       std::int64_t currentTime) noexcept;

// Every form rule of the record. Does not look at product, protocol, mutation_authority,
// mutation_workflow or trusted_project_mutation: those are policy, checked by validatePresentation.
[[nodiscard]] bool isWellFormedPresentation(const presentationRecord& presentation) noexcept;

// RFC 3339 in UTC, strictly YYYY-MM-DDTHH:MM:SS[.f{1,6}]Z with real calendar days and no leap second:
// "2024-02-29T23:59:59.5Z" holds; "2023-02-29T00:00:00Z", "...T00:00:00+00:00", "...t...z" do not.
[[nodiscard]] bool isUtcTimestamp(std::string_view text) noexcept;

// Writes the time the text denotes and returns true; a text that fails isUtcTimestamp, or a null
// output, gives false and leaves the output untouched. "1970-01-01T00:00:00.5Z" => 500000,
// "1969-12-31T23:59:59Z" => -1000000.
[[nodiscard]] bool parseUtcTimestamp(std::string_view text, std::int64_t* output) noexcept;

}  // namespace lumenstack::bridge
