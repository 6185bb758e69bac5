// The quoted form that error texts use for paths and values: what it holds must be readable exactly.
#include <gtest/gtest.h>

#include <string>

#include "lumenstack/text.h"

namespace lumenstack {
namespace {

TEST(Quoted, EscapesWhatATerminalWouldHideAndKeepsTheRest) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"share/lumenstack-kicad/x.json", R"("share/lumenstack-kicad/x.json")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x00\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      {"\xff\xc3", R"("\xff\xc3")"},                          // invalid UTF-8, byte by byte
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},                  // an encoded surrogate is invalid
      {"Verst\xc3\xa4rker \xf0\x9f\x98\x80", "\"Verst\xc3\xa4rker \xf0\x9f\x98\x80\""},  // printable
      {"\xc2\x85\xc2\xa0\xc2\xad", R"("\u0085\u00a0\u00ad")"},  // C1 control, no-break space, soft hyphen
      {"\xe2\x80\xa8\xe2\x80\xae\xe3\x80\x80", R"("\u2028\u202e\u3000")"},
      {"\xef\xbb\xbf\xee\x80\x80\xef\xbf\xbf", R"("\ufeff\ue000\uffff")"},  // BOM, private use, nonchar
      {"\xf3\xb0\x80\x80", R"("\U000f0000")"},                // supplementary private use
  };
  for (const Case& c : cases) EXPECT_EQ(lumenstack::quoted(c.in), c.want) << "input bytes: " << c.in.size();
}

}  // namespace
}  // namespace lumenstack
