// The timestamp rule and its conversion, as tables of text against verdict or microseconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "presentation_contract.h"

namespace lumenstack::bridge {
namespace {

// One row: an input text and whether isUtcTimestamp must accept it.
struct FormCase {
  std::string_view text;
  bool want;
};

TEST(UtcTimestamp, Form) {
  // The 20 bytes before the fraction, 79 fraction digits and the final 'Z' make 100 bytes; at most
  // six fraction digits are allowed, so this text fails on that count alone.
  const std::string longFraction = "2026-07-26T01:00:00." + std::string(79, '1') + "Z";  // 100 bytes
  // The rows fix the form: a four-digit year from 0001 to 9999, upper-case 'T' and 'Z', no offset,
  // and one to six fraction digits after a dot. Hours run 0 to 23, minutes and seconds 0 to 59,
  // and day counts follow the month, with leap years divisible by 4 except centuries not divisible
  // by 400 (2000 is one; 1900 and 2100 are not). A non-ASCII byte where a digit belongs is
  // refused.
  const FormCase cases[] = {
      {"2026-07-26T01:00:00Z", true},
      {"2026-07-26T01:00:00.5Z", true},
      {"2026-07-26T01:00:00.123456Z", true},
      {"0001-01-01T00:00:00Z", true},
      {"9999-12-31T23:59:59.999999Z", true},
      {"2026-07-26t01:00:00Z", false},
      {"2026-07-26T01:00:00z", false},
      {"2026-07-26 01:00:00Z", false},
      {"2026-07-26T01:00:00+00:00", false},
      {"2026-07-26T01:00:00.Z", false},
      {"2026-07-26T01:00:00.1234567Z", false},
      {"2026-07-26T01:00:00.5", false},
      {"2026-07-26T01:00:00.5ZZ", false},
      {"2026-07-26T01:00:00.5z", false},
      {"2026-07-26T01:00:00ZZ", false},
      {"2026-07-26T01:00:00", false},
      {"2026-07-26T01:00Z", false},
      {"", false},
      {longFraction, false},
      {"2026-07-26T24:00:00Z", false},
      {"2026-07-26T23:60:00Z", false},
      {"2026-07-26T23:59:60Z", false},
      {"0000-01-01T00:00:00Z", false},
      {"2026-00-10T00:00:00Z", false},
      {"2026-13-10T00:00:00Z", false},
      {"2026-01-00T00:00:00Z", false},
      {"2026-01-32T00:00:00Z", false},
      {"2026-01-31T00:00:00Z", true},
      {"2026-04-30T00:00:00Z", true},
      {"2026-04-31T00:00:00Z", false},
      {"2026-12-31T00:00:00Z", true},
      {"2024-02-29T00:00:00Z", true},
      {"2000-02-29T00:00:00Z", true},
      {"2023-02-28T00:00:00Z", true},
      {"2023-02-29T00:00:00Z", false},
      {"1900-02-29T00:00:00Z", false},
      {"2100-02-29T00:00:00Z", false},
      {"2024-02-30T00:00:00Z", false},
      {"2026/07/26T01:00:00Z", false},
      {"2026-07-26T01.00.00Z", false},
      {"2O26-07-26T01:00:00Z", false},
      {"+026-07-26T01:00:00Z", false},
      {"2026-07-2\xb2T01:00:00Z", false},
      {"2026-07-26T01:00:00.\xb5Z", false},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(isUtcTimestamp(c.text), c.want) << "input \"" << c.text << "\"";
  }
}

// A text and its expected count of microseconds since the epoch.
struct ParseCase {
  std::string_view text;
  std::int64_t want;
};

TEST(UtcTimestamp, ParsesToMicrosecondsSinceEpoch) {
  // For example, one second before the epoch gives -1000000, and fractions scale by digit
  // position, so ".05" gives 50000. The rows around leap days check the day count on both sides of
  // the epoch, and the last two rows are the first and last instants of the allowed year range.
  const ParseCase cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T00:00:00.000001Z", 1},
      {"1970-01-01T00:00:00.5Z", 500000},
      {"1970-01-01T00:00:00.05Z", 50000},
      {"1970-01-01T00:00:00.123456Z", 123456},
      {"1970-01-01T00:00:00.000000Z", 0},
      {"1969-12-31T23:59:59Z", -1000000},
      {"1969-12-31T23:59:59.5Z", -500000},
      {"2026-07-26T01:00:00Z", 1785027600000000},
      {"2026-07-26T01:00:00.5Z", 1785027600500000},
      {"2026-07-26T02:00:00Z", 1785031200000000},
      {"2000-03-01T00:00:00Z", 951868800000000},
      {"2024-02-29T12:34:56Z", 1709210096000000},
      {"2024-03-01T00:00:00Z", 1709251200000000},
      {"1900-03-01T00:00:00Z", -2203891200000000},
      {"0001-01-01T00:00:00Z", -62135596800000000},
      {"9999-12-31T23:59:59.999999Z", 253402300799999999},
  };
  for (const ParseCase& c : cases) {
    // got starts at -7, which is no row's wanted value, so a success that wrote nothing cannot
    // pass.
    std::int64_t got = -7;
    EXPECT_TRUE(parseUtcTimestamp(c.text, &got)) << "input \"" << c.text << "\"";
    EXPECT_EQ(got, c.want) << "input \"" << c.text << "\"";
  }
}

// On refusal the output keeps its old value, and a null output pointer makes even a valid text
// fail.
TEST(UtcTimestamp, RefusalWritesNothing) {
  const std::string_view refused[] = {"2023-02-29T00:00:00Z", "2026-07-26T01:00:00+00:00", ""};
  for (const std::string_view text : refused) {
    std::int64_t untouched = 42;
    EXPECT_FALSE(parseUtcTimestamp(text, &untouched)) << "input \"" << text << "\"";
    EXPECT_EQ(untouched, 42) << "input \"" << text << "\"";
  }
  EXPECT_FALSE(parseUtcTimestamp("2026-07-26T01:00:00Z", nullptr));
}

// Views carry no terminating zero: the byte after a view's end must never decide. Each prefix of a
// stamp sits in a buffer of exactly its own length, so a sanitizer build also catches an over-read.
TEST(UtcTimestamp, ReadsOnlyWithinTheView) {
  const std::string_view full = "2026-07-26T01:00:00.123456Z";
  for (std::size_t length = 0; length <= full.size(); ++length) {
    // The buffer holds exactly length bytes (one for the empty view, which reads none), so any
    // read past the view is a read past the heap block.
    const auto buffer = std::make_unique_for_overwrite<char[]>(length == 0 ? 1 : length);
    full.copy(buffer.get(), length);
    const std::string_view view(buffer.get(), length);
    // Only the full 27-byte stamp is accepted; every shorter prefix must fail, including the one
    // that stops right after the seconds.
    EXPECT_EQ(isUtcTimestamp(view), length == full.size()) << "prefix of " << length << " bytes: \"" << view << "\"";
  }
  // The 20-byte view ends at the 'Z', so the bytes after it must be ignored. The 21-byte view
  // stops just before the 'Z' of the fractional stamp, so a 'Z' past the end must not count.
  EXPECT_TRUE(isUtcTimestamp(std::string_view("2026-07-26T01:00:00Zjunk").substr(0, 20)));
  EXPECT_FALSE(isUtcTimestamp(std::string_view("2026-07-26T01:00:00.5Z").substr(0, 21)));
}

}  // namespace
}  // namespace lumenstack::bridge
