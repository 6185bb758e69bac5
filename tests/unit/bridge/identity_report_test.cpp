// The report names exactly what the contract enforces: a presentation whose protocol, schema and
// mutation values are read back from the report passes, and one byte off in any of them does not.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "identity_report.h"
#include "self_test.h"

namespace lumenstack::bridge {
namespace {

// Splits the report at '\n' and keeps each line that has an '=': the key is the text before the
// first '=', and the value is the rest, any further '=' included. Lines without '=' are dropped,
// and emplace keeps the first value of a repeated key, so a repeated key would also lower the
// count checked below.
std::map<std::string, std::string, std::less<>> reportValues(std::string_view report) {
  std::map<std::string, std::string, std::less<>> values;
  while (!report.empty()) {
    const std::size_t end = report.find('\n');
    const std::string_view line = report.substr(0, end);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
    // When no newline is left, end is npos and substr took the whole remainder, so all of it is
    // removed to end the loop; otherwise the newline is removed as well.
    report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
  }
  return values;
}

TEST(IdentityReport, NamesWhatTheContractEnforces) {
  const auto values = reportValues(identityReport());
  // The report has nine keys; on failure the whole report is printed so the added or lost line can
  // be seen.
  ASSERT_EQ(values.size(), 9u) << identityReport();
  const std::string reportProtocol = values.at("protocol");
  const std::string reportSchema = values.at("presentation");
  const std::string reportMutation = values.at("trusted_project_mutation");
  const std::string reportKicadVersion = values.at("kicad_version");

  presentationRecord presentation = samplePresentation;
  hostIdentity host = sampleHost;
  presentation.protocol = reportProtocol;
  presentation.schema_version = reportSchema;
  presentation.trusted_project_mutation = reportMutation;
  // kicad_version goes into both records, because the host and the presentation are expected to
  // carry the same value.
  presentation.kicad_version = host.kicad_version = reportKicadVersion;
  EXPECT_EQ(validatePresentation(host, presentation, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
            presentationAccepted);

  struct Altered {
    std::string_view key;
    std::string_view presentationRecord::*field;
    int want;
  };
  // The wanted codes differ by value: protocol and mutation values are policy refusals (2), while
  // the schema and kicad_version texts make the record malformed (1).
  const Altered cases[] = {
      {"protocol", &presentationRecord::protocol, presentationPolicyRefused},
      {"presentation", &presentationRecord::schema_version, presentationMalformed},
      {"trusted_project_mutation", &presentationRecord::trusted_project_mutation, presentationPolicyRefused},
      {"kicad_version", &presentationRecord::kicad_version, presentationMalformed},
  };
  for (const Altered& c : cases) {
    std::string altered = values.find(c.key)->second;
    // Bumping the last byte keeps the length, so only the content differs; for example, a value
    // ending in "1" ends in "2".
    altered.back() = static_cast<char>(altered.back() + 1);
    presentationRecord changed = presentation;
    changed.*c.field = altered;
    EXPECT_EQ(validatePresentation(host, changed, sampleIssueTime, sampleExpiryTime, sampleCurrentTime), c.want)
        << "report value of " << c.key << " with its last byte changed: \"" << altered << "\"";
  }
}

}  // namespace
}  // namespace lumenstack::bridge
