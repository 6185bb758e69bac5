// JSONTestSuite's parsing cases, each placed as the value of an undeclared key that is skipped:
// `{"probe":` + case + `}`. The outer closing brace must still be found where the case ends, and what
// follows the decoded value must be whitespace, as the manifest readers require: without that check
// n_structure_object_followed_by_closing_object ("{}}") would pass, its stray brace closing the wrapper.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lumenstack/json_reader.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

using json::UndeclaredKeys;

// A record with no declared fields, so with UndeclaredKeys::skip the wrapped value is only parsed
// and skipped, never stored.
struct NoFields {
  static const json::RecordTable& jsonTable() {
    // The function-local static builds the table once, on the first call, and hands out the same
    // instance afterwards.
    static const json::RecordTable table{"noFields", {}};
    return table;
  }
};

// The same wrapping with the probe declared as a list, so string cases are decoded, not only checked.
struct ListProbe {
  json::TextList Probe;
  static const json::RecordTable& jsonTable() {
    // Binds the key "probe" to the member through its pointer, so the wrapped case decodes into
    // Probe.
    static const json::Field fields[] = {json::field<&ListProbe::Probe>("probe")};
    static const json::RecordTable table{"listProbe", fields};
    return table;
  }
};

// For example, the case "[1]" becomes {"probe":[1]}.
std::string wrap(const std::string& testCase) { return R"({"probe":)" + testCase + "}"; }

// Accepted: decoded, and nothing but whitespace after the value. Otherwise the reason.
std::optional<std::string> rejection(const std::string& input) {
  NoFields record;
  // decode yields the offset just past the decoded value, or an error whose message becomes the
  // reason. With skip, the undeclared key is not an error by itself.
  const auto offset = json::decode(input, record, UndeclaredKeys::skip);
  if (!offset) return offset.error().message();
  // Anything other than whitespace after the wrapper's closing brace, such as the extra brace of
  // "{}}", counts as a rejection.
  if (!json::isWhitespaceOnly(std::string_view(input).substr(*offset))) return "trailing data";
  return std::nullopt;
}

// Every case of the suite, by file name.
std::map<std::string, std::string> suiteCases() {
  std::map<std::string, std::string> cases;
  // LUMENSTACK_SOURCE_DIR joins the path by adjacent string-literal concatenation.
  const std::filesystem::path dir = LUMENSTACK_SOURCE_DIR "/tests/data/JSONTestSuite/test_parsing";
  std::error_code ec;
  // The error_code overload yields no entries for a missing directory instead of throwing, so only
  // the case counts below reveal that.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // Opening at the end makes tellg give the file size; the stream is then rewound and the whole
    // file read in binary mode, keeping every byte unchanged.
    std::ifstream in(entry.path(), std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Keyed by file name so the y_, n_ and i_ prefixes can pick the rows; std::map also visits the
    // cases in name order.
    cases[entry.path().filename().string()] = std::move(text);
  }
  return cases;
}

// Files named y_ must be accepted and n_ rejected; i_ files are skipped here and handled by the
// next test.
TEST(JsonConformance, AcceptsExactlyTheValidCases) {
  std::size_t valid = 0;
  std::size_t invalid = 0;
  for (const auto& [name, text] : suiteCases()) {
    if (name.starts_with("y_")) {
      ++valid;
      const auto why = rejection(wrap(text));
      EXPECT_FALSE(why) << name << ": got rejected (" << why.value_or("") << "), want accepted";
    } else if (name.starts_with("n_")) {
      ++invalid;
      EXPECT_TRUE(rejection(wrap(text))) << name << ": got accepted, want rejected; case " << lumenstack::quoted(text);
    }
  }
  // The suite as checked in; fewer means the directory was not found or not fully read.
  EXPECT_EQ(valid, 95u);
  EXPECT_EQ(invalid, 188u);
}

// The implementation-defined cases, as the manifest rules settle them.
TEST(JsonConformance, ImplementationDefinedCases) {
  const std::string fffd = "\xEF\xBF\xBD";
  // One row: the file name, whether the wrapped case must be accepted, the single decoded string
  // element for string cases, and the reason printed on failure.
  const struct {
    std::string_view name;
    bool accepted;
    std::optional<std::string> decoded;  // the string element, for string cases
    std::string_view why;
  } cases[] = {
      {"i_number_double_huge_neg_exp.json", true, {}, "numbers are checked by grammar only, never converted"},
      {"i_number_huge_exp.json", true, {}, "grammar only"},
      {"i_number_neg_int_huge_exp.json", true, {}, "grammar only"},
      {"i_number_pos_double_huge_exp.json", true, {}, "grammar only"},
      {"i_number_real_neg_overflow.json", true, {}, "grammar only"},
      {"i_number_real_pos_overflow.json", true, {}, "grammar only"},
      {"i_number_real_underflow.json", true, {}, "grammar only"},
      {"i_number_too_big_neg_int.json", true, {}, "grammar only"},
      {"i_number_too_big_pos_int.json", true, {}, "grammar only"},
      {"i_number_very_big_negative_int.json", true, {}, "grammar only"},
      {"i_object_key_lone_2nd_surrogate.json", true, {}, "a lone surrogate escape in a key becomes U+FFFD"},
      {"i_string_1st_surrogate_but_2nd_missing.json", true, fffd, "lone surrogate escape"},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", true, fffd + "\xE1\x88\xB4",
       "high surrogate not followed by a low one; the next escape stands alone"},
      {"i_string_UTF-16LE_with_BOM.json", false, {}, "a byte-order mark is not whitespace"},
      {"i_string_UTF-8_invalid_sequence.json", true, "\xE6\x97\xA5\xD1\x88" + fffd, "invalid byte becomes U+FFFD"},
      {"i_string_UTF8_surrogate_U+D800.json", true, fffd + fffd + fffd, "UTF-8 surrogates are invalid bytes"},
      {"i_string_incomplete_surrogate_and_escape_valid.json", true, fffd + "\n", "lone surrogate escape"},
      {"i_string_incomplete_surrogate_pair.json", true, fffd + "a", "lone surrogate escape"},
      {"i_string_incomplete_surrogates_escape_valid.json", true, fffd + fffd + "\n", "two lone surrogates"},
      {"i_string_invalid_lonely_surrogate.json", true, fffd, "lone surrogate escape"},
      {"i_string_invalid_surrogate.json", true, fffd + "abc", "lone surrogate escape"},
      {"i_string_invalid_utf-8.json", true, fffd, "invalid byte"},
      {"i_string_inverted_surrogates_U+1D11E.json", true, fffd + fffd, "low before high: two lone surrogates"},
      {"i_string_iso_latin_1.json", true, fffd, "Latin-1 byte is invalid UTF-8"},
      {"i_string_lone_second_surrogate.json", true, fffd, "lone surrogate escape"},
      {"i_string_lone_utf8_continuation_byte.json", true, fffd, "invalid byte"},
      {"i_string_not_in_unicode_range.json", true, fffd + fffd + fffd + fffd, "above U+10FFFF: each byte invalid"},
      {"i_string_overlong_sequence_2_bytes.json", true, fffd + fffd, "overlong form: each byte invalid"},
      {"i_string_overlong_sequence_6_bytes.json", true, fffd + fffd + fffd + fffd + fffd + fffd, "each byte"},
      {"i_string_overlong_sequence_6_bytes_null.json", true, fffd + fffd + fffd + fffd + fffd + fffd, "each byte"},
      {"i_string_truncated-utf-8.json", true, fffd + fffd, "each byte"},
      {"i_string_utf16BE_no_BOM.json", false, {}, "UTF-16 is not UTF-8: a NUL byte where a value starts"},
      {"i_string_utf16LE_no_BOM.json", false, {}, "UTF-16 is not UTF-8: a NUL byte where a value starts"},
      {"i_structure_500_nested_arrays.json", true, {}, "within the nesting limit"},
      {"i_structure_UTF-8_BOM_empty_object.json", false, {}, "a byte-order mark is not whitespace"},
  };
  auto all = suiteCases();
  // Only i_ files are kept, so the size check makes each implementation-defined case need a row in
  // the table.
  std::erase_if(all, [](const auto& entry) { return !entry.first.starts_with("i_"); });
  EXPECT_EQ(all.size(), std::size(cases)) << "every i_ case of the suite has a row here";
  for (const auto& c : cases) {
    // The map uses the default comparator, so find needs a std::string rather than a string_view.
    const auto found = all.find(std::string(c.name));
    ASSERT_NE(found, all.end()) << c.name;
    const std::string input = wrap(found->second);
    const auto why = rejection(input);
    EXPECT_EQ(!why, c.accepted) << c.name << " (" << c.why << "): got " << why.value_or("accepted");
    // Rows without a decoded string stop after the acceptance check.
    if (!c.decoded) continue;
    ListProbe probe;
    // Decoded again with reject, so the wrapper may hold only the declared key; the case must
    // decode as a list with exactly one string.
    ASSERT_TRUE(json::decode(input, probe, UndeclaredKeys::reject)) << c.name;
    ASSERT_EQ(probe.Probe.size(), 1u) << c.name;
    // Both sides are compared in their quoted form, which is also the form printed on failure.
    EXPECT_EQ(lumenstack::quoted(probe.Probe[0]), lumenstack::quoted(*c.decoded)) << c.name << " (" << c.why << ")";
  }
}

// The wrapper adds one level of nesting. The message must begin with the depth-limit text, so that
// the limit, rather than some other error, is what stops these cases.
TEST(JsonConformance, DeepNestingEndsInADecodeError) {
  const auto all = suiteCases();
  // Each literal becomes a std::string to match the map's key type in find.
  for (const std::string name : {"n_structure_100000_opening_arrays.json", "n_structure_open_array_object.json"}) {
    const auto found = all.find(name);
    ASSERT_NE(found, all.end()) << name;
    const auto why = rejection(wrap(found->second));
    EXPECT_TRUE(why && why->starts_with("exceeded max nesting depth 10000"))
        << name << ": got " << why.value_or("accepted");
  }
}

}  // namespace
}  // namespace lumenstack
