// Validations per second of the self-test's sample records. Goal, read as a ratio within one run: a
// full validation (every rule, both timestamps parsed twice) costs at most three times the baseline, one
// table-classified read of every byte of the two records, the least any validation must do.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "presentation_contract.h"
#include "self_test.h"

namespace lumenstack::bridge {
namespace {

void validateSample(benchmark::State& state, std::int64_t currentTime) {
  hostIdentity host = sampleHost;
  presentationRecord presentation = samplePresentation;
  for (auto _ : state) {
    benchmark::DoNotOptimize(host);
    benchmark::DoNotOptimize(presentation);
    benchmark::DoNotOptimize(validatePresentation(host, presentation, sampleIssueTime, sampleExpiryTime, currentTime));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(validateSample, accepted, sampleCurrentTime);
// Every rule passes and only the last step, the time window, refuses.
BENCHMARK_CAPTURE(validateSample, outsideWindow, sampleExpiryTime);

// Baseline: every text of the sample records read once, each byte classified through a table.
void baselineClassifyEveryByte(benchmark::State& state) {
  const presentationRecord& p = samplePresentation;
  const hostIdentity& h = sampleHost;
  const std::string_view texts[] = {p.schema_version, p.host_id, p.product, p.protocol, p.kicad_version,
                                    p.host_payload_sha256, p.context_id, p.context_sha256, p.issued_at,
                                    p.expires_at, p.scope, p.subject, p.subject_sha256, p.evidence_sha256,
                                    p.mutation_workflow, p.trusted_project_mutation, h.host_id,
                                    h.kicad_version, h.capability, h.host_payload_sha256};
  std::array<bool, 256> allowed{};
  for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._:-")) {
    allowed[static_cast<unsigned char>(c)] = true;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(texts);
    std::size_t accepted = 0;
    for (const std::string_view text : texts) {
      for (const char c : text) accepted += allowed[static_cast<unsigned char>(c)] ? 1u : 0u;
    }
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(baselineClassifyEveryByte);

}  // namespace
}  // namespace lumenstack::bridge

BENCHMARK_MAIN();
