// The manifest JSON rules, one table per rule, on a record with a field of every kind.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lumenstack/json_reader.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

using json::UndeclaredKeys;

// A two-field record nested inside Sample, so the tests can show dotted paths such as "nested.a"
// in errors and case folding applied inside a nested object.
struct Inner {
  std::string A;
  std::string B;
  static const json::RecordTable& jsonTable() {
    // Function-local statics build each table once, on the first call, and return the same
    // reference afterwards; the key strings in quotes are what the decoder matches, not the member
    // names.
    static const json::Field fields[] = {json::field<&Inner::A>("a"), json::field<&Inner::B>("b")};
    static const json::RecordTable table{"inner", fields};
    return table;
  }
};

// One member of each kind the decoder supports: text, flag, list, map and nested record. It also
// has two more text keys, "source_sha" and "keep", whose letters s and k have the non-ASCII case
// variants used in the key tests.
struct Sample {
  std::string Text;
  bool Flag = false;
  json::TextList List;
  json::TextMap Map;
  Inner Nested;
  std::string SourceSHA;
  std::string Keep;
  static const json::RecordTable& jsonTable() {
    static const json::Field fields[] = {
        json::field<&Sample::Text>("text"),
        json::field<&Sample::Flag>("flag"),
        json::field<&Sample::List>("list"),
        json::field<&Sample::Map>("map"),
        json::nestedField<&Sample::Nested>("nested", Inner::jsonTable()),
        json::field<&Sample::SourceSHA>("source_sha"),
        json::field<&Sample::Keep>("keep"),
    };
    // The table name "sample" is what error messages use when the whole document is not an object,
    // as in "sample must be an object, not array".
    static const json::RecordTable table{"sample", fields};
    return table;
  }
};

// Every member of a Sample in one line, empty members left out, so a case states only what it expects.
std::string render(const Sample& s) {
  std::string out;
  // Puts one blank before every entry but the first, so a record with nothing set renders as the
  // empty string, which many cases expect.
  const auto add = [&](std::string_view name, const std::string& value) {
    if (!out.empty()) out += ' ';
    out.append(name).append("=").append(value);
  };
  if (!s.Text.empty()) add("text", lumenstack::quoted(s.Text));
  // A false flag is left out just like an empty member, so a case cannot tell false from absent;
  // {"flag":true,"flag":false} therefore renders as "".
  if (s.Flag) add("flag", "true");
  if (!s.List.empty()) {
    std::string items;
    // The comma goes before each item except the first; null list items decode to empty strings
    // and still render as "" entries.
    for (const auto& item : s.List) items.append(items.empty() ? "" : ",").append(lumenstack::quoted(item));
    add("list", "[" + items + "]");
  }
  if (!s.Map.empty()) {
    std::string members;
    // Members print in the map's own iteration order, so a case expecting several keys depends on
    // that order.
    for (const auto& [k, v] : s.Map) {
      members.append(members.empty() ? "" : ",").append(lumenstack::quoted(k)).append(":");
      members.append(lumenstack::quoted(v));
    }
    add("map", "{" + members + "}");
  }
  if (!s.Nested.A.empty()) add("nested.a", lumenstack::quoted(s.Nested.A));
  if (!s.Nested.B.empty()) add("nested.b", lumenstack::quoted(s.Nested.B));
  if (!s.SourceSHA.empty()) add("source_sha", lumenstack::quoted(s.SourceSHA));
  if (!s.Keep.empty()) add("keep", lumenstack::quoted(s.Keep));
  return out;
}

// The rendered record, or "error: " and the fault description.
std::string decodeToText(std::string_view input, UndeclaredKeys undeclared, Sample record = {}) {
  // The record is taken by value and defaults to empty; passing a filled one shows which members a
  // decode leaves alone. On error only the message is compared, and the partly filled record is
  // dropped.
  const auto offset = json::decode(input, record, undeclared);
  if (!offset) return "error: " + offset.error().message();
  return render(record);
}

// One table row: a JSON document and the rendered record or "error: " text it must produce.
struct Case {
  std::string_view input;
  std::string_view want;
};

void expectCases(std::span<const Case> cases, UndeclaredKeys undeclared) {
  for (const Case& c : cases) {
    // The input is quoted in the failure message so that control bytes and non-ASCII bytes in it
    // stay readable.
    EXPECT_EQ(decodeToText(c.input, undeclared), c.want) << "input: " << lumenstack::quoted(c.input);
  }
}

TEST(JsonReader, KeysMatchExactlyThenIgnoringCase) {
  const Case cases[] = {
      {R"({"text":"v"})", R"(text="v")"},
      {R"({"TEXT":"v"})", R"(text="v")"},
      {R"({"Source_SHA":"v"})", R"(source_sha="v")"},
      {R"({"te\u0078t":"v"})", R"(text="v")"},
      {R"({"\u017Fource_sha":"v"})", R"(source_sha="v")"},
      {"{\"\xC5\xBFOURCE_SHA\":\"v\"}", R"(source_sha="v")"},
      {R"({"\u212Aeep":"v"})", R"(keep="v")"},
      {"{\"\xE2\x84\xAA" "EEP\":\"v\"}", R"(keep="v")"},
      {R"({"nested":{"A":"x","b":"y"}})", R"(nested.a="x" nested.b="y")"},
      // Underscores and every other character must match exactly.
      {R"({"source-sha":"v"})", R"(error: unknown field "source-sha")"},
      {R"({"sourcesha":"v"})", R"(error: unknown field "sourcesha")"},
      {R"({"text ":"v"})", R"(error: unknown field "text ")"},
      {R"({"tex":"v"})", R"(error: unknown field "tex")"},
      // U+0131 (dotless i) has no simple fold to i; U+212A folds to k only.
      {R"({"l\u0131st":[]})", R"(error: unknown field "lıst")"},
      {R"({"\u212Aext":"v"})", "error: unknown field \"\xE2\x84\xAA" "ext\""},
      {R"({"text\u0000":"v"})", R"(error: unknown field "text\x00")"},
      {R"({"nested":{"c":"x"}})", R"(error: unknown field "nested.c")"},
  };
  // In reject mode a key that matches no field, neither exactly nor after case folding, fails as
  // an unknown field. The error rows therefore show which spellings do not match, with the key as
  // written and a nested key prefixed by its parent, as in "nested.c".
  expectCases(cases, UndeclaredKeys::reject);
}

// Two fields whose keys differ only in case, so a key that matches both after folding shows which
// one the decoder picks.
struct CaseRecord {
  std::string Lower;
  std::string Upper;
  static const json::RecordTable& jsonTable() {
    static const json::Field fields[] = {json::field<&CaseRecord::Lower>("name"),
                                         json::field<&CaseRecord::Upper>("NAME")};
    static const json::RecordTable table{"caseRecord", fields};
    return table;
  }
};

TEST(JsonReader, ExactKeyWinsOverCaseFallback) {
  const struct {
    std::string_view input, wantLower, wantUpper;
  } cases[] = {
      {R"({"name":"1"})", "1", ""},
      {R"({"NAME":"1"})", "", "1"},
      {R"({"Name":"1"})", "1", ""},  // no exact match: the first declared field that folds equal
  };
  for (const auto& c : cases) {
    CaseRecord r;
    ASSERT_TRUE(json::decode(c.input, r, UndeclaredKeys::reject)) << c.input;
    // Joining both members with "|" checks in one comparison that exactly the expected one of them
    // was set.
    EXPECT_EQ(r.Lower + "|" + r.Upper, std::string(c.wantLower) + "|" + std::string(c.wantUpper))
        << "input: " << c.input;
  }
}

TEST(JsonReader, UndeclaredKeysRejectedOrSkipped) {
  // Even the empty key and a key holding an escaped quote are reported, the latter printed with
  // its escape.
  const Case rejected[] = {
      {R"({"text":"v","extra":1})", R"(error: unknown field "extra")"},
      {R"({"nested":{"a":"x","zz":null}})", R"(error: unknown field "nested.zz")"},
      {R"({"":1})", R"(error: unknown field "")"},
      {R"({"a\"b":1})", R"(error: unknown field "a\"b")"},
  };
  expectCases(rejected, UndeclaredKeys::reject);
  // In skip mode undeclared keys are parsed and dropped at any depth, including inside nested
  // records, and an undeclared key may repeat. Error offsets are byte indexes from the start of
  // the input: in {"extra":[1,],...} the ']' sits at index 12. In "01" the number ends after the
  // 0, so the 1 at offset 10 counts as following a key:value pair. Truncated input reports no
  // offset.
  const Case skipped[] = {
      {R"({"extra":{"deep":[1,-2.5e+3,{"x":null,"y":[true,false]}],"s":"\u00e9"},"text":"v"})", R"(text="v")"},
      {R"({"nested":{"zz":[],"a":"x"}})", R"(nested.a="x")"},
      {R"({"extra":"","extra":{}})", ""},
      // A skipped value is still checked in full.
      {R"({"extra":[1,],"text":"v"})", R"(error: invalid character ']' looking for beginning of value at offset 12)"},
      {R"({"extra":"\u12"})", R"(error: invalid character '"' in \u hexadecimal character escape at offset 14)"},
      {"{\"extra\":\"a\x01\"}", R"(error: invalid character '\x01' in string literal at offset 11)"},
      {R"({"extra":{"k" 1}})", R"(error: invalid character '1' after object key at offset 14)"},
      {R"({"extra":{1:2}})", R"(error: invalid character '1' looking for beginning of object key string at offset 10)"},
      {R"({"extra":[1 2]})", R"(error: invalid character '2' after array element at offset 12)"},
      {R"({"extra":{"k":1 "j":2}})", R"(error: invalid character '"' after object key:value pair at offset 16)"},
      {R"({"extra":01})", R"(error: invalid character '1' after object key:value pair at offset 10)"},
      {R"({"extra":-})", R"(error: invalid character '}' in numeric literal at offset 10)"},
      {R"({"extra":1.e5})", R"(error: invalid character 'e' in numeric literal at offset 11)"},
      {R"({"extra":1e+})", R"(error: invalid character '}' in numeric literal at offset 12)"},
      {R"({"extra":tru})", R"(error: invalid character '}' in literal at offset 12)"},
      {R"({"extra":'a'})", R"(error: invalid character '\'' looking for beginning of value at offset 9)"},
      {R"({"extra":[)", "error: unexpected end of JSON input"},
  };
  expectCases(skipped, UndeclaredKeys::skip);
}

// Repeats replace a text, flag or list member outright, but merge maps entry by entry and nested
// records field by field; a case variant such as "TEXT" or "Nested" counts as the same key.
TEST(JsonReader, RepeatedKeysReplaceOrMerge) {
  const Case cases[] = {
      {R"({"text":"a","text":"b"})", R"(text="b")"},
      {R"({"text":"a","TEXT":"b"})", R"(text="b")"},
      {R"({"flag":true,"flag":false})", ""},
      {R"({"list":["a","b"],"list":["c"]})", R"(list=["c"])"},
      {R"({"list":["a"],"list":[]})", ""},
      {R"({"map":{"x":"1","y":"2"},"map":{"y":"3","z":"4"}})", R"(map={"x":"1","y":"3","z":"4"})"},
      {R"({"map":{"k":"1","k":"2"}})", R"(map={"k":"2"})"},
      {R"({"nested":{"a":"1","b":"2"},"nested":{"b":"3"}})", R"(nested.a="1" nested.b="3")"},
      {R"({"nested":{"a":"1"},"Nested":{"A":"2"}})", R"(nested.a="2")"},
  };
  expectCases(cases, UndeclaredKeys::reject);
}

// null leaves text, flag and nested members as they were but empties lists and maps; null as a
// list item or map value becomes an empty string.
TEST(JsonReader, NullEmptiesListsAndMapsAndLeavesTheRest) {
  const Case cases[] = {
      {R"({"text":"a","text":null})", R"(text="a")"},
      {R"({"flag":true,"flag":null})", "flag=true"},
      {R"({"list":["a"],"list":null})", ""},
      {R"({"map":{"k":"v"},"map":null})", ""},
      {R"({"nested":{"a":"1"},"nested":null})", R"(nested.a="1")"},
      {R"({"list":[null,"a",null]})", R"(list=["","a",""])"},
      {R"({"map":{"k":null}})", R"(map={"k":""})"},
      {R"({"map":{"k":"v","k":null}})", R"(map={"k":""})"},
      {R"({"text":null,"flag":null,"nested":null})", ""},
  };
  expectCases(cases, UndeclaredKeys::reject);

  Sample filled;
  filled.Text = "kept";
  filled.List = {"kept"};
  // A top-level null, even with blanks around it, leaves the whole record untouched, so the
  // prefilled members render unchanged.
  EXPECT_EQ(decodeToText(" null ", UndeclaredKeys::reject, filled), R"(text="kept" list=["kept"])");
}

// Type errors name the path to the bad value: list items by index in brackets, map values and
// nested fields after a dot. They always use the declared key, so "SOURCE_SHA" reports
// "source_sha". A syntax fault inside the value is reported instead of its wrong type, as the last
// two rows show.
TEST(JsonReader, TypesAreStrict) {
  const Case cases[] = {
      {R"({"text":1})", R"(error: field "text" must be a string, not number)"},
      {R"({"text":true})", R"(error: field "text" must be a string, not boolean)"},
      {R"({"text":["a"]})", R"(error: field "text" must be a string, not array)"},
      {R"({"flag":"true"})", R"(error: field "flag" must be true or false, not string)"},
      {R"({"flag":0})", R"(error: field "flag" must be true or false, not number)"},
      {R"({"list":"a"})", R"(error: field "list" must be an array of strings, not string)"},
      {R"({"list":{}})", R"(error: field "list" must be an array of strings, not object)"},
      {R"({"list":["a",1]})", R"(error: field "list[1]" must be a string, not number)"},
      {R"({"list":[["a"]]})", R"(error: field "list[0]" must be a string, not array)"},
      {R"({"map":[]})", R"(error: field "map" must be an object of strings, not array)"},
      {R"({"map":{"k":1}})", R"(error: field "map.k" must be a string, not number)"},
      {R"({"map":{"k":{}}})", R"(error: field "map.k" must be a string, not object)"},
      {R"({"nested":"x"})", R"(error: field "nested" must be an object, not string)"},
      {R"({"nested":[]})", R"(error: field "nested" must be an object, not array)"},
      {R"({"nested":{"a":false}})", R"(error: field "nested.a" must be a string, not boolean)"},
      {R"({"SOURCE_SHA":7})", R"(error: field "source_sha" must be a string, not number)"},
      {"[]", "error: sample must be an object, not array"},
      {R"("x")", "error: sample must be an object, not string"},
      {"7", "error: sample must be an object, not number"},
      {"false", "error: sample must be an object, not boolean"},
      // A malformed value of the wrong type reports its syntax fault.
      {R"({"text":[1,})", R"(error: invalid character '}' looking for beginning of value at offset 11)"},
      {R"({"flag":True})", R"(error: invalid character 'T' looking for beginning of value at offset 8)"},
  };
  expectCases(cases, UndeclaredKeys::reject);
}

TEST(JsonReader, StringsDecodeEscapesAndReplaceInvalidText) {
  // The UTF-8 bytes of U+FFFD, which replaces each lone surrogate escape and each raw byte that
  // starts no valid sequence.
  const std::string_view fffd = "\xEF\xBF\xBD";
  // A high surrogate escape combines only with a low one that follows at once; in every other case
  // each surrogate gives one replacement, and the character after it is kept.
  const struct {
    std::string_view literal;  // the JSON string, quotes included
    std::string want;
  } cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {R"("\ud834\udd1e")", "\xF0\x9D\x84\x9E"},
      {R"("\uD834\uDD1E")", "\xF0\x9D\x84\x9E"},
      {R"("\ud834")", std::string(fffd)},
      {R"("\udd1e")", std::string(fffd)},
      {R"("\udd1e\ud834")", std::string(fffd) + std::string(fffd)},
      {R"("\ud834x")", std::string(fffd) + "x"},
      {R"("\ud834\n")", std::string(fffd) + "\n"},
      {R"("\ud834\u0041")", std::string(fffd) + "A"},
      {R"("\ud834\ud834\udd1e")", std::string(fffd) + "\xF0\x9D\x84\x9E"},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\x7F\"", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\x7F"},
      // Each byte that starts no valid sequence becomes one U+FFFD.
      {"\"\xFF\"", std::string(fffd)},
      {"\"\x80\"", std::string(fffd)},
      {"\"a\xC3\"", "a" + std::string(fffd)},
      {"\"\xE2\x82x\"", std::string(fffd) + std::string(fffd) + "x"},
      {"\"\xC0\xAF\"", std::string(fffd) + std::string(fffd)},
      {"\"\xED\xA0\x80\"", std::string(fffd) + std::string(fffd) + std::string(fffd)},
      {"\"\xF4\x90\x80\x80\"", std::string(fffd) + std::string(fffd) + std::string(fffd) + std::string(fffd)},
      {"\"\xF0\x9D\x84\"", std::string(fffd) + std::string(fffd) + std::string(fffd)},
  };
  for (const auto& c : cases) {
    Sample r;
    // Each literal is decoded as the value of "text", so only string decoding varies between rows.
    const std::string input = "{\"text\":" + std::string(c.literal) + "}";
    const auto offset = json::decode(input, r, UndeclaredKeys::reject);
    ASSERT_TRUE(offset) << "input: " << lumenstack::quoted(input) << " error: " << offset.error().message();
    // Both sides are quoted so that a mismatch prints escapes rather than raw bytes.
    EXPECT_EQ(lumenstack::quoted(r.Text), lumenstack::quoted(c.want)) << "input: " << lumenstack::quoted(input);
  }
}

TEST(JsonReader, MalformedInputFails) {
  // Input cut off anywhere, including empty or blank input, gives "unexpected end of JSON input"
  // without an offset. A byte-order mark is refused even after blanks, and so is a raw line feed
  // inside a string. "nul" counts as cut short, while "nulL" fails on the wrong letter at its
  // index.
  const Case cases[] = {
      {"", "error: unexpected end of JSON input"},
      {" \t\r\n", "error: unexpected end of JSON input"},
      {"\xEF\xBB\xBF{}", "error: invalid byte-order mark at offset 0"},
      {" \xEF\xBB\xBF{}", "error: invalid byte-order mark at offset 1"},
      {"\f{}", R"(error: invalid character '\x0c' looking for beginning of value at offset 0)"},
      {"{\"text\":\"a\nb\"}", R"(error: invalid character '\x0a' in string literal at offset 10)"},
      {R"({"text":"\x"})", R"(error: invalid character 'x' in string escape code at offset 10)"},
      {R"({"text":"\u12g4"})", R"(error: invalid character 'g' in \u hexadecimal character escape at offset 13)"},
      {R"({"text":"\U0041"})", R"(error: invalid character 'U' in string escape code at offset 10)"},
      {R"({"text":"a",})", R"(error: invalid character '}' looking for beginning of object key string at offset 12)"},
      {R"({"text":"abc)", "error: unexpected end of JSON input"},
      {R"({"text":"a")", "error: unexpected end of JSON input"},
      {R"({"text":)", "error: unexpected end of JSON input"},
      {R"({"text")", "error: unexpected end of JSON input"},
      {R"({"text":"\)", "error: unexpected end of JSON input"},
      {R"({"text":"\u12)", "error: unexpected end of JSON input"},
      {"{", "error: unexpected end of JSON input"},
      {"nul", "error: unexpected end of JSON input"},
      {"nulL", "error: invalid character 'L' in literal at offset 3"},
      {"}", "error: invalid character '}' looking for beginning of value at offset 0"},
  };
  expectCases(cases, UndeclaredKeys::reject);
}

// The decoder stops after the first value; the caller judges the rest.
TEST(JsonReader, ReturnsTheOffsetPastTheFirstValue) {
  // The offset is the index just past the first value. Leading blanks are skipped, but trailing
  // ones are not consumed, so "  {} \n" gives 4. Anything after the value, even "}" or a
  // byte-order mark, is left unread.
  const struct {
    std::string_view input;
    std::size_t want;
  } cases[] = {
      {"{}", 2},
      {"  {} \n", 4},
      {R"({"text":"a"}{"text":"b"})", 12},
      {"{}}", 2},
      {"null x", 4},
      {"{} \xEF\xBB\xBF", 2},
  };
  for (const auto& c : cases) {
    Sample r;
    const auto offset = json::decode(c.input, r, UndeclaredKeys::reject);
    ASSERT_TRUE(offset) << "input: " << lumenstack::quoted(c.input) << " error: " << offset.error().message();
    EXPECT_EQ(*offset, c.want) << "input: " << lumenstack::quoted(c.input);
    // Only the row starting with {"text":"a"} sets Text, and it is set to "a", which shows the
    // second object in that input was never read.
    EXPECT_EQ(r.Text, c.input.starts_with(R"({"text":"a"})") ? "a" : "") << "input: " << lumenstack::quoted(c.input);
  }
}

// Only the empty string and runs of the four JSON blanks count; form feed, vertical tab, no-break
// space, byte-order mark and NUL each make the result false.
TEST(JsonReader, WhitespaceIsBlankTabLineFeedAndCarriageReturnOnly) {
  const struct {
    std::string_view text;
    bool want;
  } cases[] = {
      {"", true}, {" \t\r\n", true}, {"\f", false}, {"\v", false}, {"\xC2\xA0", false},
      {" x", false}, {"\xEF\xBB\xBF", false}, {std::string_view("\0", 1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::isWhitespaceOnly(c.text), c.want) << "text: " << lumenstack::quoted(c.text);
  }
}

TEST(JsonReader, NestingDeeperThanTheLimitFails) {
  // Builds {"extra": followed by n openers, n closers and a final }, so the outer object plus n
  // levels are open at the deepest point.
  const auto nested = [](std::string_view open, std::size_t n, std::string_view close) {
    std::string out = R"({"extra":)";
    for (std::size_t i = 0; i < n; ++i) out += open;
    // An object opener ends with a key and colon, so the innermost one needs a value; arrays may
    // stay empty.
    if (open.ends_with(':')) out += '0';
    for (std::size_t i = 0; i < n; ++i) out += close;
    return out + "}";
  };
  // The outer object is the first level.
  const std::size_t inner = json::maxNestingDepth - 1;
  // The prefix {"extra": is 9 bytes, so with arrays the opener past the 10000 limit sits at 9 +
  // inner; each {"a": is 5 bytes, giving 9 + 5 * inner. In a bare run of brackets the 10001st is
  // at index 10000. After the 8-byte {"list":, the 9999 allowed brackets end at index 10006, so
  // the failure comes at 10007.
  const struct {
    std::string input;
    std::string want;
  } cases[] = {
      {nested("[", inner, "]"), ""},
      {nested(R"({"a":)", inner, "}"), ""},
      {nested("[", inner + 1, "]"), "error: exceeded max nesting depth 10000 at offset " + std::to_string(9 + inner)},
      {nested(R"({"a":)", inner + 1, "}"),
       "error: exceeded max nesting depth 10000 at offset " + std::to_string(9 + 5 * inner)},
      {std::string(100000, '['), "error: exceeded max nesting depth 10000 at offset 10000"},
      {R"({"list":)" + std::string(100000, '['), "error: exceeded max nesting depth 10000 at offset 10007"},
  };
  for (const auto& c : cases) {
    // Skip mode is needed because "extra" is undeclared, so the limit is shown to hold for skipped
    // values too; the "list" row fails on depth rather than on type. Only the first 40 characters
    // are logged because the inputs are huge.
    EXPECT_EQ(decodeToText(c.input, UndeclaredKeys::skip), c.want) << "input: " << c.input.substr(0, 40) << "...";
  }
}

}  // namespace
}  // namespace lumenstack
