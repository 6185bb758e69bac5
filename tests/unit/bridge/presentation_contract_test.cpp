// The presentation contract as tables: each case edits the self-test's sample records and states the
// result code validatePresentation must give and whether isWellFormedPresentation must hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "presentation_contract.h"
#include "self_test.h"

namespace lumenstack::bridge {
namespace {

// One table row. It holds a name for failure messages and a captureless lambda that edits fresh
// copies of the sample host and presentation. It also holds the code validatePresentation must
// return and whether the edited presentation on its own must count as well formed.
struct RecordCase {
  std::string_view name;
  void (*edit)(hostIdentity&, presentationRecord&);
  int want;
  // This is kept apart from want because a fault in the host record, a host_id mismatch (3) or a
  // payload mismatch (4) leaves the presentation itself well formed, as the HostRecordForm and
  // FirstFailingCheckDecides rows show.
  bool wantWellFormed;
};

// Each row starts from unedited copies of the samples, so one row's edits never leak into the
// next. The three time arguments are always the sample's, so rows vary only record fields.
void expectCases(std::span<const RecordCase> cases) {
  for (const RecordCase& c : cases) {
    hostIdentity host = sampleHost;
    presentationRecord presentation = samplePresentation;
    c.edit(host, presentation);
    EXPECT_EQ(validatePresentation(host, presentation, sampleIssueTime, sampleExpiryTime, sampleCurrentTime), c.want)
        << "case: " << c.name;
    // isWellFormedPresentation takes only the presentation, so host edits cannot affect this
    // second check.
    EXPECT_EQ(isWellFormedPresentation(presentation), c.wantWellFormed) << "case: " << c.name;
  }
}

// Texts that outlive every case.
const std::string letters160(160, 'h');
// One byte past the 160-byte length the tables accept for host_id, scope and subject.
const std::string letters161(161, 'h');
// A letter followed by digits, 120 bytes in all, is the longest context_id the NameRules rows
// accept; name121 is one byte over the limit.
const std::string name120 = "c" + std::string(119, '7');
const std::string name121 = "c" + std::string(120, '7');
// Upper-case hex is refused as a digest even though the letters are hex digits.
const std::string upperDigest(64, 'A');
// An all-zero digest is refused, while lastByteOneDigest, which differs only in its final byte,
// passes. Together they pin the zero rule to the whole value.
const std::string zeroDigest(64, '0');
const std::string lastByteOneDigest = std::string(63, '0') + "1";
// One byte short, one byte long, and a non-hex final byte: the digest rule covers length and
// character set separately.
const std::string digest63(63, 'e');
const std::string digest65(65, 'e');
const std::string digestWithG = std::string(63, 'e') + "g";

// The samples on their own must pass, so each row elsewhere shows only the effect of its own edit.
TEST(PresentationContract, SamplesPass) {
  EXPECT_EQ(validatePresentation(sampleHost, samplePresentation, sampleIssueTime, sampleExpiryTime, sampleCurrentTime),
            presentationAccepted);
  EXPECT_TRUE(isWellFormedPresentation(samplePresentation));
  EXPECT_TRUE(runSelfTest());
  // The verdict line is a fixed text for each outcome.
  EXPECT_EQ(selfTestVerdict(true), "bridge-contract=pass");
  EXPECT_EQ(selfTestVerdict(false), "bridge-contract=fail");
}

// Code 2 is a policy refusal, and values must match byte for byte: other case, a trailing blank,
// an empty text or a bare prefix all fail. The presentation stays well formed in every row,
// because policy is not part of form.
TEST(PresentationContract, Policy) {
  const RecordCase cases[] = {
      {"product in another case", [](hostIdentity&, presentationRecord& p) { p.product = "Lumenstack-kicad"; }, 2, true},
      {"product with a trailing blank", [](hostIdentity&, presentationRecord& p) { p.product = "lumenstack-kicad "; }, 2, true},
      {"product empty", [](hostIdentity&, presentationRecord& p) { p.product = {}; }, 2, true},
      {"protocol v2", [](hostIdentity&, presentationRecord& p) { p.protocol = "lumenstack.native_host.v2"; }, 2, true},
      {"protocol prefix only", [](hostIdentity&, presentationRecord& p) { p.protocol = "lumenstack.native_host"; }, 2, true},
      {"mutation_authority true", [](hostIdentity&, presentationRecord& p) { p.mutation_authority = true; }, 2, true},
      {"mutation_workflow other", [](hostIdentity&, presentationRecord& p) { p.mutation_workflow = "client_owned_apply"; }, 2, true},
      {"trusted_project_mutation capitalised", [](hostIdentity&, presentationRecord& p) { p.trusted_project_mutation = "Forbidden"; }, 2, true},
      {"trusted_project_mutation allowed", [](hostIdentity&, presentationRecord& p) { p.trusted_project_mutation = "allowed"; }, 2, true},
      {"host capability write", [](hostIdentity& h, presentationRecord&) { h.capability = "candidate_presentation_write"; }, 2, true},
      {"host capability empty", [](hostIdentity& h, presentationRecord&) { h.capability = {}; }, 2, true},
  };
  expectCases(cases);
}

// Code 1 here comes from the host record alone. Its kicad_version must match exactly, and its
// digest and host_id follow the same form rules as the presentation's. The presentation is
// untouched, so it stays well formed.
TEST(PresentationContract, HostRecordForm) {
  const RecordCase cases[] = {
      {"host kicad_version 10.0.6", [](hostIdentity& h, presentationRecord&) { h.kicad_version = "10.0.6"; }, 1, true},
      {"host digest upper case", [](hostIdentity& h, presentationRecord&) { h.host_payload_sha256 = upperDigest; }, 1, true},
      {"host digest all zero", [](hostIdentity& h, presentationRecord&) { h.host_payload_sha256 = zeroDigest; }, 1, true},
      {"host host_id empty", [](hostIdentity& h, presentationRecord&) { h.host_id = {}; }, 1, true},
      {"host host_id with a blank", [](hostIdentity& h, presentationRecord&) { h.host_id = "host 01"; }, 1, true},
  };
  expectCases(cases);
}

// Unlike context_id and scope, host_id may start with a digit and contain ':' or '.'; lengths from
// 1 to 160 pass. Rows that set both records to the same id keep the host comparison (3) from
// deciding. Rows that edit only the presentation fail as malformed (1), because form is checked
// before the ids are compared.
TEST(PresentationContract, HostIdRule) {
  const RecordCase cases[] = {
      {"both host_id digit first with colon", [](hostIdentity& h, presentationRecord& p) { h.host_id = p.host_id = "01:lab.host_a-b"; }, 0, true},
      {"both host_id 160 bytes", [](hostIdentity& h, presentationRecord& p) { h.host_id = p.host_id = letters160; }, 0, true},
      {"both host_id 161 bytes", [](hostIdentity& h, presentationRecord& p) { h.host_id = p.host_id = letters161; }, 1, false},
      {"both host_id one byte", [](hostIdentity& h, presentationRecord& p) { h.host_id = p.host_id = ":"; }, 0, true},
      {"host_id empty", [](hostIdentity&, presentationRecord& p) { p.host_id = {}; }, 1, false},
      {"host_id with a slash", [](hostIdentity&, presentationRecord& p) { p.host_id = "lab/host"; }, 1, false},
      {"host_id with a non-ASCII byte", [](hostIdentity&, presentationRecord& p) { p.host_id = "h\xc3\xa9te"; }, 1, false},
  };
  expectCases(cases);
}

// context_id starts with a letter and may then hold letters, digits, '.', '_' and '-', up to 120
// bytes; scope also starts with a letter, and scope and subject reach 160 bytes. A colon or a
// non-ASCII byte is refused in each of the three.
TEST(PresentationContract, NameRules) {
  const RecordCase cases[] = {
      {"context_id 120 bytes", [](hostIdentity&, presentationRecord& p) { p.context_id = name120; }, 0, true},
      {"context_id 121 bytes", [](hostIdentity&, presentationRecord& p) { p.context_id = name121; }, 1, false},
      {"context_id one letter", [](hostIdentity&, presentationRecord& p) { p.context_id = "c"; }, 0, true},
      {"context_id every allowed byte", [](hostIdentity&, presentationRecord& p) { p.context_id = "aZ.0_9-z"; }, 0, true},
      {"context_id digit first", [](hostIdentity&, presentationRecord& p) { p.context_id = "1context"; }, 1, false},
      {"context_id dot first", [](hostIdentity&, presentationRecord& p) { p.context_id = ".context"; }, 1, false},
      {"context_id with colon", [](hostIdentity&, presentationRecord& p) { p.context_id = "context:a"; }, 1, false},
      {"context_id empty", [](hostIdentity&, presentationRecord& p) { p.context_id = {}; }, 1, false},
      {"scope 160 bytes", [](hostIdentity&, presentationRecord& p) { p.scope = letters160; }, 0, true},
      {"scope 161 bytes", [](hostIdentity&, presentationRecord& p) { p.scope = letters161; }, 1, false},
      {"scope digit first", [](hostIdentity&, presentationRecord& p) { p.scope = "9workspace"; }, 1, false},
      {"scope with colon", [](hostIdentity&, presentationRecord& p) { p.scope = "work:space"; }, 1, false},
      {"subject 160 bytes", [](hostIdentity&, presentationRecord& p) { p.subject = letters160; }, 0, true},
      {"subject 161 bytes", [](hostIdentity&, presentationRecord& p) { p.subject = letters161; }, 1, false},
      {"subject with colon", [](hostIdentity&, presentationRecord& p) { p.subject = "candi:date"; }, 1, false},
      {"subject with non-ASCII byte", [](hostIdentity&, presentationRecord& p) { p.subject = "candi\xff"; }, 1, false},
  };
  expectCases(cases);
}

// Every digest field of the presentation follows one rule: exactly 64 lower-case hex digits, not
// all zero. For example, 63 zeros followed by "1" passes.
TEST(PresentationContract, DigestRule) {
  const RecordCase cases[] = {
      {"context_sha256 upper case", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = upperDigest; }, 1, false},
      {"context_sha256 all zero", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = zeroDigest; }, 1, false},
      {"context_sha256 zeros then 1", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = lastByteOneDigest; }, 0, true},
      {"context_sha256 63 bytes", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = digest63; }, 1, false},
      {"context_sha256 65 bytes", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = digest65; }, 1, false},
      {"context_sha256 with g", [](hostIdentity&, presentationRecord& p) { p.context_sha256 = digestWithG; }, 1, false},
      {"host_payload_sha256 upper case", [](hostIdentity&, presentationRecord& p) { p.host_payload_sha256 = upperDigest; }, 1, false},
      {"subject_sha256 all zero", [](hostIdentity&, presentationRecord& p) { p.subject_sha256 = zeroDigest; }, 1, false},
      {"evidence_sha256 upper case", [](hostIdentity&, presentationRecord& p) { p.evidence_sha256 = upperDigest; }, 1, false},
  };
  expectCases(cases);
}

// schema_version and kicad_version are fixed texts compared byte for byte, and revision must lie
// in 0 through 2147483647. Timestamps are compared as instants, not as texts: a fraction that
// moves the instant gives code 1 with the presentation still well formed, while ".000" names the
// same instant and passes.
TEST(PresentationContract, FixedTextsRevisionAndTimestamps) {
  const RecordCase cases[] = {
      {"schema_version v2", [](hostIdentity&, presentationRecord& p) { p.schema_version = "lumenstack.kicad_native_host_bridge_presentation.v2"; }, 1, false},
      {"schema_version one byte short", [](hostIdentity&, presentationRecord& p) { p.schema_version = p.schema_version.substr(0, 50); }, 1, false},
      {"kicad_version with a blank", [](hostIdentity&, presentationRecord& p) { p.kicad_version = "10.0.5 "; }, 1, false},
      {"revision 0", [](hostIdentity&, presentationRecord& p) { p.revision = 0; }, 0, true},
      {"revision 2^31-1", [](hostIdentity&, presentationRecord& p) { p.revision = 2147483647; }, 0, true},
      {"revision 2^31", [](hostIdentity&, presentationRecord& p) { p.revision = 2147483648; }, 1, false},
      {"revision 2^32-1", [](hostIdentity&, presentationRecord& p) { p.revision = 4294967295; }, 1, false},
      {"revision 2^64-1", [](hostIdentity&, presentationRecord& p) { p.revision = std::numeric_limits<std::uint64_t>::max(); }, 1, false},
      {"issued_at lower-case t", [](hostIdentity&, presentationRecord& p) { p.issued_at = "2026-07-26t01:00:00Z"; }, 1, false},
      {"expires_at with offset", [](hostIdentity&, presentationRecord& p) { p.expires_at = "2026-07-26T02:00:00+00:00"; }, 1, false},
      {"issued_at half a second late", [](hostIdentity&, presentationRecord& p) { p.issued_at = "2026-07-26T01:00:00.5Z"; }, 1, true},
      {"expires_at one microsecond late", [](hostIdentity&, presentationRecord& p) { p.expires_at = "2026-07-26T02:00:00.000001Z"; }, 1, true},
      {"same instants, other spelling", [](hostIdentity&, presentationRecord& p) { p.issued_at = "2026-07-26T01:00:00.000Z"; }, 0, true},
  };
  expectCases(cases);
}

// Several faults at once: the earliest check in policy, form, host, payload, window order decides.
TEST(PresentationContract, FirstFailingCheckDecides) {
  // Rows combine several faults, and the expected code is the earliest failing stage. The order is
  // policy (2), then form of either record (1, which includes a timestamp off the expected
  // instant), then host_id (3), then payload digest (4). Appending ':' to the host's id keeps it
  // well formed, so that row reaches the id comparison.
  const RecordCase cases[] = {
      {"other product and malformed", [](hostIdentity&, presentationRecord& p) { p.product = "kicad"; p.context_id = "1bad"; p.revision = 1ULL << 40; }, 2, false},
      {"wrong capability and malformed host", [](hostIdentity& h, presentationRecord&) { h.capability = "write"; h.kicad_version = "9.0"; }, 2, true},
      {"malformed host and other host_id", [](hostIdentity& h, presentationRecord& p) { h.host_payload_sha256 = zeroDigest; p.host_id = "other"; }, 1, true},
      {"malformed presentation and other payload", [](hostIdentity&, presentationRecord& p) { p.scope = "9"; p.host_payload_sha256 = lastByteOneDigest; }, 1, false},
      {"time mismatch and other host_id", [](hostIdentity&, presentationRecord& p) { p.issued_at = "2026-07-26T01:00:01Z"; p.host_id = "other"; }, 1, true},
      {"only host_id differs", [](hostIdentity&, presentationRecord& p) { p.host_id = "lumenstack-kicad-host-02"; }, 3, true},
      {"host's host_id differs", [](hostIdentity& h, presentationRecord&) { h.host_id = "lumenstack-kicad-host-01:"; }, 3, true},
      {"host_id and payload differ", [](hostIdentity&, presentationRecord& p) { p.host_id = "other"; p.host_payload_sha256 = lastByteOneDigest; }, 3, true},
      {"only payload differs", [](hostIdentity& h, presentationRecord&) { h.host_payload_sha256 = lastByteOneDigest; }, 4, true},
  };
  expectCases(cases);
}

// One window row: the timestamp texts put into the sample presentation, plus the expected issue,
// expiry and current instants, in microseconds, passed to validatePresentation.
struct WindowCase {
  std::string_view name;
  std::string_view issuedAt;
  std::string_view expiresAt;
  std::int64_t issue;
  std::int64_t expiry;
  std::int64_t current;
  int want;
};

// The window is half open: a current instant from issue up to, but not including, expiry passes. A
// current instant at expiry or before issue gives 5, and so does a window that is empty or
// inverted.
TEST(PresentationContract, TimeWindow) {
  constexpr std::string_view oneAm = "2026-07-26T01:00:00Z";
  constexpr std::string_view twoAm = "2026-07-26T02:00:00Z";
  constexpr std::int64_t issue = sampleIssueTime;
  constexpr std::int64_t expiry = sampleExpiryTime;
  // Instants are signed, so a window around zero works (-1000000 to 1000000). The widest row spans
  // the first and last instants the timestamp form allows. In the last row the expected issue is
  // one microsecond off the text, so the code is 1, not 5.
  const WindowCase cases[] = {
      {"current at issue", oneAm, twoAm, issue, expiry, issue, 0},
      {"current just before expiry", oneAm, twoAm, issue, expiry, expiry - 1, 0},
      {"current at expiry", oneAm, twoAm, issue, expiry, expiry, 5},
      {"current just before issue", oneAm, twoAm, issue, expiry, issue - 1, 5},
      {"issue equals expiry", oneAm, oneAm, issue, issue, issue, 5},
      {"expiry before issue", twoAm, oneAm, expiry, issue, issue, 5},
      {"half-second issue, expected so", "2026-07-26T01:00:00.5Z", twoAm, issue + 500000, expiry, sampleCurrentTime, 0},
      {"half-second issue, current before it", "2026-07-26T01:00:00.5Z", twoAm, issue + 500000, expiry, issue + 499999, 5},
      {"window across the epoch", "1969-12-31T23:59:59Z", "1970-01-01T00:00:01Z", -1000000, 1000000, 0, 0},
      {"negative current before window", "1969-12-31T23:59:59Z", "1970-01-01T00:00:01Z", -1000000, 1000000, -1000001, 5},
      {"widest window", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59.999999Z", -62135596800000000, 253402300799999999, sampleCurrentTime, 0},
      {"expected issue does not match text", oneAm, twoAm, issue + 1, expiry, sampleCurrentTime, 1},
  };
  for (const WindowCase& c : cases) {
    presentationRecord presentation = samplePresentation;
    presentation.issued_at = c.issuedAt;
    presentation.expires_at = c.expiresAt;
    EXPECT_EQ(validatePresentation(sampleHost, presentation, c.issue, c.expiry, c.current), c.want)
        << "case: " << c.name << " (issue " << c.issue << ", expiry " << c.expiry << ", current " << c.current << ")";
  }
}

// The records need no terminating zeros: every text of the sample, packed end to end in one buffer.
TEST(PresentationContract, TextsPackedWithoutSeparators) {
  // These are copies whose views get repointed below; the samples' own texts are left as they are.
  presentationRecord p = samplePresentation;
  hostIdentity h = sampleHost;
  // Every text field of both records, in one fixed order used twice: once to pack and once to
  // repoint.
  std::string_view* const fields[] = {
      &p.schema_version, &p.host_id,    &p.product, &p.protocol, &p.kicad_version,  &p.host_payload_sha256,
      &p.context_id,     &p.context_sha256, &p.issued_at, &p.expires_at, &p.scope, &p.subject,
      &p.subject_sha256, &p.evidence_sha256, &p.mutation_workflow, &p.trusted_project_mutation,
      &h.host_id,        &h.kicad_version, &h.capability, &h.host_payload_sha256};
  std::string packed;
  // With no separators, the byte after each field's end is the first byte of the next field, so a
  // check that read past a view would see another field's bytes.
  for (const std::string_view* field : fields) packed += *field;
  std::size_t offset = 0;
  // Each view is repointed at its own slice of packed, and sizes stay the same, so offset advances
  // exactly as the packing did. packed must not change from here on, or the views would dangle.
  for (std::string_view* field : fields) {
    *field = std::string_view(packed).substr(offset, field->size());
    offset += field->size();
  }
  EXPECT_EQ(validatePresentation(h, p, sampleIssueTime, sampleExpiryTime, sampleCurrentTime), presentationAccepted);
}

}  // namespace
}  // namespace lumenstack::bridge
