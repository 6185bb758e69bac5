// A host identity and a presentation record built from the input cut at NUL bytes (4 host texts, 16
// record texts, then a control part: revision, mutation authority, and the expected and current times
// around the record's own timestamps), each text in a heap block of exactly its length. Promises:
// - validatePresentation and isWellFormedPresentation read only inside the views (AddressSanitizer
//   sees any byte beyond), allocate nothing, and give the same verdict twice, one of the six codes;
// - isUtcTimestamp and parseUtcTimestamp agree on every text, a null output is refused, and an
//   accepted timestamp formats back to itself from the time it denotes.
#include <sanitizer/allocator_interface.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "presentation_contract.h"

namespace lumenstack::bridge {
namespace {

using fuzz::require;

bool watchingAllocations = false;

void refuseAllocation(const volatile void*, std::size_t) {
  if (watchingAllocations) std::abort();
}
void ignoreRelease(const volatile void*) {}  // the sanitizer installs hooks only in pairs

// A text in a block of exactly its size, so a read past its end is a heap overflow.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : size_(text.size()), bytes_(new char[text.size()]) {
    text.copy(bytes_.get(), size_);
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

// The time as YYYY-MM-DDTHH:MM:SS, `fractionDigits` digits after a '.', and 'Z'.
std::string formatUtc(std::int64_t micros, std::size_t fractionDigits) {
  constexpr std::int64_t perDay = 86400000000;
  std::int64_t days = micros / perDay, within = micros % perDay;
  if (within < 0) within += perDay, --days;
  // Civil date from days since 1970-01-01, over 400-year eras with years starting in March.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  const std::int64_t seconds = within / 1000000;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  std::string out = text;
  if (fractionDigits > 0) {
    std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(within % 1000000));
    out += '.';
    out += std::string_view(text, fractionDigits);
  }
  return out + "Z";
}

void checkTimestamp(std::string_view text) {
  std::int64_t time = 0;
  watchingAllocations = true;
  const bool valid = isUtcTimestamp(text);
  const bool parsed = parseUtcTimestamp(text, &time);
  const bool nullOutput = parseUtcTimestamp(text, nullptr);
  watchingAllocations = false;
  require(valid == parsed && !nullOutput);
  if (!parsed) return;
  const std::size_t fractionDigits = text[19] == '.' ? text.size() - 21 : 0;
  require(formatUtc(time, fractionDigits) == text);
}

std::int64_t timeOf(std::string_view text) {
  std::int64_t time = 0;
  return parseUtcTimestamp(text, &time) ? time : 0;
}

}  // namespace
}  // namespace lumenstack::bridge

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace lumenstack::bridge;
  lumenstack::fuzz::require(__sanitizer_install_malloc_and_free_hooks(refuseAllocation, ignoreRelease) != 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumenstack::bridge;
  if (size > 4096) return 0;
  std::vector<std::string> parts = lumenstack::fuzz::splitAtNul(lumenstack::fuzz::asText(data, size));
  parts.resize(21);
  std::vector<ExactText> texts;
  texts.reserve(20);
  for (std::size_t i = 0; i < 20; ++i) texts.emplace_back(parts[i]);
  const auto view = [&](std::size_t i) { return texts[i].view(); };
  const hostIdentity host{view(0), view(1), view(2), view(3)};
  presentationRecord record;
  const std::array<std::string_view*, 16> fields = {
      &record.schema_version, &record.host_id,        &record.product,          &record.protocol,
      &record.kicad_version,  &record.host_payload_sha256, &record.context_id,  &record.context_sha256,
      &record.issued_at,      &record.expires_at,     &record.scope,            &record.subject,
      &record.subject_sha256, &record.evidence_sha256, &record.mutation_workflow, &record.trusted_project_mutation};
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = view(4 + i);

  const std::string& control = parts[20];
  const auto controlByte = [&](std::size_t i) -> std::int64_t {
    return i < control.size() ? static_cast<unsigned char>(control[i]) : 0;
  };
  record.revision = static_cast<std::uint64_t>(controlByte(0));
  record.mutation_authority = controlByte(1) % 2 == 1;
  const std::int64_t issue = timeOf(record.issued_at) + controlByte(2) % 3 - 1;
  const std::int64_t expiry = timeOf(record.expires_at) + controlByte(3) % 3 - 1;
  const std::int64_t now = issue + (controlByte(4) - 64) * 60000000;

  watchingAllocations = true;
  const int verdict = validatePresentation(host, record, issue, expiry, now);
  const int again = validatePresentation(host, record, issue, expiry, now);
  const bool wellFormed = isWellFormedPresentation(record);
  const bool wellFormedAgain = isWellFormedPresentation(record);
  watchingAllocations = false;
  lumenstack::fuzz::require(verdict == again && wellFormed == wellFormedAgain);
  lumenstack::fuzz::require(verdict >= presentationAccepted && verdict <= presentationOutsideWindow);
  lumenstack::fuzz::require(verdict != presentationAccepted || wellFormed);

  for (const std::string_view* field : fields) checkTimestamp(*field);
  return 0;
}
