/*
 * Exercises parseOptions, which splits the launcher's arguments into the diagnostics and self-test
 * booleans, the editor target and the design files. On failure it writes any message plus
 * launcherUsage to the output string. Options take one or two leading dashes, the booleans accept
 * an =word, and editor-target takes its value inline or from the next argument. The first
 * non-option argument or a lone -- ends option parsing, and a later repeat of an option overrides
 * an earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "show_list.h"

namespace lumenstack {
namespace {

using testing::show;
using Arguments = std::vector<std::string>;

TEST(ParseOptions, AcceptedCommandLines) {
  const struct {
    Arguments arguments;
    bool diagnostics, selfTest;
    std::string editorTarget;
    Arguments files;
  } cases[] = {
      {{}, false, false, "", {}},
      {{"--diagnostics"}, true, false, "", {}},
      {{"-diagnostics", "-self-test"}, true, true, "", {}},
      {{"--self-test"}, false, true, "", {}},
      {{"--diagnostics=false", "-self-test=0", "board.kicad_pcb"}, false, false, "", {"board.kicad_pcb"}},
      {{"--diagnostics", "--diagnostics=F"}, false, false, "", {}},
      {{"--editor-target", "eeschema"}, false, false, "eeschema", {}},
      {{"-editor-target=pcbnew", "a.kicad_sch"}, false, false, "pcbnew", {"a.kicad_sch"}},
      {{"--editor-target="}, false, false, "", {}},
      {{"--editor-target=a=b"}, false, false, "a=b", {}},
      // The value-taking option swallows whatever follows, even an option.
      {{"--editor-target", "--diagnostics"}, false, false, "--diagnostics", {}},
      {{"--editor-target", "-", "x"}, false, false, "-", {"x"}},
      {{"--editor-target", "eeschema", "--editor-target", "pcbnew"}, false, false, "pcbnew", {}},
      // Parsing stops at the first file; what follows is a file even with dashes.
      {{"board.kicad_pcb", "--diagnostics"}, false, false, "", {"board.kicad_pcb", "--diagnostics"}},
      {{"--self-test", "a", "--nope", "-"}, false, true, "", {"a", "--nope", "-"}},
      {{"", "--diagnostics"}, false, false, "", {"", "--diagnostics"}},
      // A lone "-" is a file; a lone "--" ends the options and is dropped.
      {{"-", "--diagnostics"}, false, false, "", {"-", "--diagnostics"}},
      {{"--diagnostics", "--", "--self-test", "--"}, true, false, "", {"--self-test", "--"}},
      {{"--", "-"}, false, false, "", {"-"}},
      {{"Verst\xC3\xA4rker.kicad_sch"}, false, false, "", {"Verst\xC3\xA4rker.kicad_sch"}},
  };
  for (const auto& c : cases) {
    std::string output;
    const Result<options> got = parseOptions(c.arguments, output);
    ASSERT_TRUE(got.has_value()) << show(c.arguments) << ": " << got.error().message();
    EXPECT_EQ(got->diagnostics, c.diagnostics) << show(c.arguments);
    EXPECT_EQ(got->selfTest, c.selfTest) << show(c.arguments);
    EXPECT_EQ(got->editorTarget, c.editorTarget) << show(c.arguments);
    EXPECT_EQ(got->files, c.files) << show(c.arguments) << ": got " << show(got->files) << " want " << show(c.files);
    // A successful parse writes nothing, so output must stay empty.
    EXPECT_EQ(output, "") << show(c.arguments);
  }
}

// Only these spellings are accepted; mixed case such as tRUE fails, as the failure table shows.
TEST(ParseOptions, BooleanWords) {
  const struct {
    const char* word;
    bool want;
  } cases[] = {
      {"1", true},  {"t", true},  {"T", true},  {"true", true},   {"TRUE", true},   {"True", true},
      {"0", false}, {"f", false}, {"F", false}, {"false", false}, {"FALSE", false}, {"False", false},
  };
  for (const auto& c : cases) {
    for (const std::string option : {"diagnostics", "self-test"}) {
      // Start from the opposite value so that a word that is ignored shows.
      const Arguments arguments = {"--" + option + "=" + (c.want ? "false" : "true"), "-" + option + "=" + c.word};
      std::string output;
      const Result<options> got = parseOptions(arguments, output);
      ASSERT_TRUE(got.has_value()) << show(arguments);
      EXPECT_EQ(option == "diagnostics" ? got->diagnostics : got->selfTest, c.want) << show(arguments);
    }
  }
}

TEST(ParseOptions, FailuresPrintTheirLineAndTheUsage) {
  const struct {
    Arguments arguments;
    std::string error;
    bool messageLine;  // false: the usage listing alone
  } cases[] = {
      {{"-h"}, "flag: help requested", false},
      {{"-help"}, "flag: help requested", false},
      {{"--h"}, "flag: help requested", false},
      {{"--help"}, "flag: help requested", false},
      {{"--help=1", "--nope"}, "flag: help requested", false},
      {{"--verbose"}, "flag provided but not defined: -verbose", true},
      {{"-verbose=1"}, "flag provided but not defined: -verbose", true},
      {{"--Diagnostics"}, "flag provided but not defined: -Diagnostics", true},
      {{"--diagnostics", "--self-test=yes"}, "invalid boolean value \"yes\" for -self-test: parse error", true},
      {{"-diagnostics="}, "invalid boolean value \"\" for -diagnostics: parse error", true},
      {{"--diagnostics=tRUE"}, "invalid boolean value \"tRUE\" for -diagnostics: parse error", true},
      {{"--diagnostics=\"a\\b\tc"}, R"(invalid boolean value "\"a\\b\tc" for -diagnostics: parse error)", true},
      {{"--editor-target"}, "flag needs an argument: -editor-target", true},
      {{"--diagnostics", "-editor-target"}, "flag needs an argument: -editor-target", true},
      {{"---diagnostics"}, "bad flag syntax: ---diagnostics", true},
      {{"-=x"}, "bad flag syntax: -=x", true},
      {{"--=pcbnew"}, "bad flag syntax: --=pcbnew", true},
  };
  for (const auto& c : cases) {
    std::string output;
    const Result<options> got = parseOptions(c.arguments, output);
    ASSERT_FALSE(got.has_value()) << show(c.arguments);
    EXPECT_EQ(got.error().message(), c.error) << show(c.arguments);
    // Expected output is the usage text, preceded by the error and a newline unless the row is a
    // help request.
    const std::string wantOutput = (c.messageLine ? c.error + "\n" : "") + std::string(launcherUsage);
    EXPECT_EQ(output, wantOutput) << show(c.arguments);
  }
}

}  // namespace
}  // namespace lumenstack
