// The --self-test: the contract checked once on a built-in pair of sample records at fixed times.
// Only the verdict leaves the program; the clock is never read.
#pragma once

#include <cstdint>
#include <string_view>

#include "presentation_contract.h"

namespace lumenstack::bridge {

inline constexpr hostIdentity sampleHost = {
    .host_id = "lumenstack-kicad-host-01",
    .kicad_version = "10.0.5",
    .capability = "candidate_presentation_read",
    .host_payload_sha256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

inline constexpr presentationRecord samplePresentation = {
    .schema_version = "lumenstack.kicad_native_host_bridge_presentation.v1",
    .host_id = "lumenstack-kicad-host-01",
    .product = "lumenstack-kicad",
    .protocol = "lumenstack.native_host.v1",
    .kicad_version = "10.0.5",
    .host_payload_sha256 = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    .context_id = "lumenstack-mvp",
    .context_sha256 = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
    .issued_at = "2026-07-26T01:00:00Z",
    .expires_at = "2026-07-26T02:00:00Z",
    .scope = "workspace",
    .subject = "candidate",
    .revision = 1,
    .subject_sha256 = "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",
    .evidence_sha256 = "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd",
    .mutation_authority = false,
    .mutation_workflow = "server_owned_candidate_evidence_review_apply_rollback",
    .trusted_project_mutation = "forbidden",
};

inline constexpr std::int64_t sampleIssueTime = 1785027600000000;    // 2026-07-26T01:00:00Z
inline constexpr std::int64_t sampleExpiryTime = 1785031200000000;   // 2026-07-26T02:00:00Z
inline constexpr std::int64_t sampleCurrentTime = 1785029400000000;  // 2026-07-26T01:30:00Z

// The verdict line without its line end: "bridge-contract=pass" or "bridge-contract=fail".
[[nodiscard]] std::string_view selfTestVerdict(bool passed) noexcept;
[[nodiscard]] bool runSelfTest() noexcept;

}  // namespace lumenstack::bridge
