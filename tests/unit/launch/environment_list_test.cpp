/*
 * Table-driven checks of the helpers that edit an environment block held as a list of NAME=value
 * strings. setEnvironment must replace only the first entry whose name matches after upper-casing,
 * writing the name as the caller spelled it, and otherwise append. removeEnvironment must drop
 * every entry whose whole name matches any of the given names. removeBackendProviderEnvironment
 * strips fixed credential names and some name families while keeping entries that only resemble
 * them. On failure, each case prints both lists through show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/runtime_environment.h"

namespace lumenstack {
namespace {

// Renders a list as ["a" "b" ] with a space after each quoted entry, so an empty list prints as
// []; it only builds failure messages.
std::string show(const EnvironmentList& list) {
  std::string text = "[";
  for (const std::string& entry : list) text += "\"" + entry + "\" ";
  return text + "]";
}

// A name is the text before the first '=', so PATHEXT is a different variable from PATH. An entry
// with no '=', and the leading-'=' drive entry whose name is empty, never match and stay as they
// are. The value is everything after the name's '=', so setting X to a=b gives X=a=b.
TEST(SetEnvironment, ReplacesTheFirstMatchWhereItStandsOrAppends) {
  const struct {
    const char* name;
    EnvironmentList list;
    std::string setName, value;
    EnvironmentList want;
  } cases[] = {
      {"append to empty", {}, "PATH", "a", {"PATH=a"}},
      {"inherited Path becomes PATH in place", {"A=1", "Path=C:\\x", "B=2"}, "PATH", "b;l;C:\\x",
       {"A=1", "PATH=b;l;C:\\x", "B=2"}},
      {"only the first of two spellings", {"path=1", "PATH=2"}, "PATH", "3", {"PATH=3", "PATH=2"}},
      {"name spelled as passed", {"KICAD_CONFIG_HOME=old"}, "Kicad_Config_Home", "new", {"Kicad_Config_Home=new"}},
      {"a longer name is another variable", {"PATHEXT=.EXE"}, "PATH", "p", {"PATHEXT=.EXE", "PATH=p"}},
      {"an entry without = never matches", {"PATH"}, "PATH", "p", {"PATH", "PATH=p"}},
      {"empty value replaces", {"X=1"}, "X", "", {"X="}},
      {"empty inherited value is replaced", {"X="}, "X", "v", {"X=v"}},
      {"value with = kept whole", {}, "X", "a=b", {"X=a=b"}},
      {"hidden drive entry untouched", {"=C:=C:\\w"}, "C:", "v", {"=C:=C:\\w", "C:=v"}},
      {"non-ASCII names compare by upper case", {"\xC3\xA9t\xC3\xA9=1"}, "\xC3\x89T\xC3\x89", "2",
       {"\xC3\x89T\xC3\x89=2"}},
  };
  for (const auto& c : cases) {
    const EnvironmentList got = setEnvironment(c.list, c.setName, c.value);
    // The case name comes first in the message so a failing row can be found in the table.
    EXPECT_EQ(got, c.want) << c.name << ": got " << show(got) << " want " << show(c.want);
  }
}

// Unlike setEnvironment, removal drops every matching entry, not only the first, and keeps the
// survivors in order. An empty name never matches, so entries that begin with '=' survive even
// when "" is asked for.
TEST(RemoveEnvironment, DropsEveryEntryOfTheNamesInAnyCase) {
  const struct {
    const char* name;
    EnvironmentList list;
    std::vector<std::string_view> names;
    EnvironmentList want;
  } cases[] = {
      {"all spellings, order kept", {"a=1", "X=2", "A=3", "b=4"}, {"A"}, {"X=2", "b=4"}},
      {"entry without = is all name", {"ANTHROPIC_API_KEY", "K=v"}, {"anthropic_api_key"}, {"K=v"}},
      {"empty name never matches", {"=C:=C:\\w", "=::=::\\"}, {""}, {"=C:=C:\\w", "=::=::\\"}},
      {"prefix is not a match", {"LUMENSTACK_AGENT_PROFILE_X=1"}, {"LUMENSTACK_AGENT_PROFILE"},
       {"LUMENSTACK_AGENT_PROFILE_X=1"}},
      {"value is not looked at", {"X=LUMENSTACK_AGENT_PROFILE"}, {"LUMENSTACK_AGENT_PROFILE"},
       {"X=LUMENSTACK_AGENT_PROFILE"}},
      {"several names", {"A=1", "B=2", "C=3"}, {"c", "a"}, {"B=2"}},
  };
  for (const auto& c : cases) {
    const EnvironmentList got = removeEnvironment(c.list, c.names);
    EXPECT_EQ(got, c.want) << c.name << ": got " << show(got) << " want " << show(c.want);
  }
}

// Exact credential names are dropped in any letter case, including a bare entry without '='. Names
// beginning with CODEX_, LUMENSTACK_CODEX_ or LUMENSTACK_PRIVATE_CODEX_ are dropped as families.
// CODEX without the underscore, a name that holds CODEX_ only in the middle, and a name with a
// suffix after an exact credential name all survive.
TEST(RemoveBackendProviderEnvironment, DropsCredentialNamesAndCodexFamilies) {
  const EnvironmentList list = {
      "openai_api_key=sk-1",
      "OPENROUTER_API_KEY=2",
      "Anthropic_Api_Key=3",
      "ANTHROPIC_AUTH_TOKEN=4",
      "LUMENSTACK_OPERATOR_WORKFLOW_FILE=5",
      "Codex_Home=6",
      "CODEX_=7",
      "lumenstack_codex_x=8",
      "lumenstack_private_codex_x=9",
      "ANTHROPIC_API_KEY",
      "MY_CODEX_HOME=keep1",
      "OPENAI_API_KEY_FILE=keep2",
      "CODEX=keep3",
      "LUMENSTACK_PRIVATE_CODE=keep4",
      "X=OPENAI_API_KEY",
      "=C:=C:\\keep",
  };
  // The survivors keep their inherited order, and a credential name that appears only in a value
  // does not cause removal.
  const EnvironmentList want = {"MY_CODEX_HOME=keep1", "OPENAI_API_KEY_FILE=keep2", "CODEX=keep3",
                                "LUMENSTACK_PRIVATE_CODE=keep4", "X=OPENAI_API_KEY", "=C:=C:\\keep"};
  const EnvironmentList got = removeBackendProviderEnvironment(list);
  EXPECT_EQ(got, want) << "got " << show(got) << " want " << show(want);
}

}  // namespace
}  // namespace lumenstack
