#include "lumenstack/upper_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "upper_case_mapping.h"
#include "utf8.h"

namespace lumenstack {
namespace {

TEST(UpperCaseLetters, MapsEachCharacterToItsSimpleUpperCase) {
  const struct {
    std::string input, want;
  } cases[] = {
      {"", ""},
      {"path", "PATH"},
      {"Codex_Home=x1", "CODEX_HOME=X1"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},      // été -> ÉTÉ
      {"\xC3\x9F", "\xC3\x9F"},                        // ß has no one-letter upper case: stays
      {"\xC4\xB1", "I"},                               // dotless ı -> I
      {"\xC5\xBF", "S"},                               // long ſ -> S
      {"\xC7\x86\xC7\x85", "\xC7\x84\xC7\x84"},        // ǆ ǅ -> Ǆ Ǆ
      {"\xC4\x81\xC4\x82", "\xC4\x80\xC4\x82"},        // ā Ă -> Ā Ă (alternating run)
      {"\xE1\xBE\xB3", "\xE1\xBE\xBC"},                // ᾳ -> ᾼ
      {"\xD0\xB6", "\xD0\x96"},                        // ж -> Ж
      {"\xF0\x9E\xA4\xA2", "\xF0\x9E\xA4\x80"},        // Adlam U+1E922 -> U+1E900
      {"\xE2\x80\x94", "\xE2\x80\x94"},                // em dash, no case
      {"a\xFFz", "A\xEF\xBF\xBDZ"},                    // invalid byte -> U+FFFD
      {"\xC3", "\xEF\xBF\xBD"},                        // cut sequence -> U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate: three bad bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upperCaseLetters(c.input), c.want) << "input: " << c.input;
  }
}

// Every code point, one at a time, against the generator's own mapping: the compiled runs must not
// lose, add or shift a single case pair. A surrogate's bytes are invalid UTF-8: three U+FFFD.
TEST(UpperCaseLetters, AgreesWithTheGeneratorForEveryCodePoint) {
  const auto mapping = test::readUpperCaseMapping(LUMENSTACK_UPPER_CASE_MAPPING);
  ASSERT_GT(mapping.size(), 1000u) << "cannot read " << LUMENSTACK_UPPER_CASE_MAPPING;
  const std::string replacement = test::utf8(0xFFFD);
  int mismatches = 0;
  for (char32_t code = 0; code <= 0x10FFFF && mismatches < 10; ++code) {
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const auto mapped = mapping.find(code);
    const std::string want = surrogate ? replacement + replacement + replacement
                                       : test::utf8(mapped == mapping.end() ? code : mapped->second);
    const std::string got = upperCaseLetters(test::utf8(code));
    if (got != want) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(code) << ": got " << got << " want " << want;
    }
  }
}

}  // namespace
}  // namespace lumenstack
