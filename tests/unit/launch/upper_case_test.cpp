#include "lumenstack/upper_case.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace lumenstack
