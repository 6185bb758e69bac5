// What the probes accept: whole required lines of the bridge's report, and 10.0.5 in kicad-cli's output.
#include <gtest/gtest.h>

#include "manifest/probe.h"

namespace lumenstack {
namespace {

// The expected digest handed to firstOmittedBridgeLine; a digest line passes only when its text
// matches this digest exactly.
const std::string digest(64, 'a');
const std::string kicadLine = "kicad_version=10.0.5";
const std::string modeLine = "host_mode=compiled_kicad_aui";
const std::string editorsLine = "editors=eeschema,pcbnew";
const std::string digestLine = "host_payload_sha256=" + digest;

// Adds the end after every line, the last one too, so a case without a final line end has to be
// built by hand.
std::string joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A whole bridge report: the banner and the protocol lines are extra, because the four required
// lines alone pass in the "no line end" case.
const std::vector<std::string> report = {
    "lumenstack-kicad-native-bridge 0.1.0", kicadLine, modeLine, editorsLine, digestLine,
    "protocol=lumenstack.native_host.v1",   "trusted_project_mutation=forbidden"};

// A required line must equal a whole line of the output exactly, with no blanks and the same
// letter case. CR LF ends a line, but a lone CR does not, and CR CR LF leaves one CR on the line.
// Order, repeats and extra lines do not matter. The answer is the first missing line in the order
// kicad, mode, editors, digest, so the output with kicad and digest names the mode line.
TEST(FirstOmittedBridgeLine, FindsTheFirstRequiredLineThatIsNotAWholeLine) {
  struct Case {
    std::string name;
    std::string output;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"report with LF", joined(report, "\n"), std::nullopt},
      {"report with CR LF", joined(report, "\r\n"), std::nullopt},
      {"no line end after the last line", kicadLine + "\n" + modeLine + "\n" + editorsLine + "\n" + digestLine, std::nullopt},
      {"other order, repeats and extra lines",
       joined({"x=1", digestLine, editorsLine, digestLine, "", modeLine, kicadLine, "y"}, "\n"), std::nullopt},
      {"empty output", "", kicadLine},
      {"trailing blank", joined({kicadLine + " ", modeLine, editorsLine, digestLine}, "\n"), kicadLine},
      {"leading blank", joined({" " + kicadLine, modeLine, editorsLine, digestLine}, "\n"), kicadLine},
      {"other letter case", joined({"KICAD_VERSION=10.0.5", modeLine, editorsLine, digestLine}, "\n"), kicadLine},
      {"only inside a longer line", joined({"x" + kicadLine + "x", modeLine, editorsLine, digestLine}, "\n"), kicadLine},
      {"lone CR at the end of the output", joined({kicadLine, editorsLine, digestLine}, "\n") + modeLine + "\r", modeLine},
      {"lone CR between two lines", kicadLine + "\n" + modeLine + "\r" + editorsLine + "\n" + digestLine + "\n", modeLine},
      {"CR CR LF folds only once", joined({kicadLine, modeLine + "\r", editorsLine, digestLine}, "\r\n"), modeLine},
      {"first missing line is named, not a later one", joined({kicadLine, digestLine}, "\n"), modeLine},
      {"editors missing", joined({kicadLine, modeLine, digestLine}, "\n"), editorsLine},
      {"other digest", joined({kicadLine, modeLine, editorsLine, "host_payload_sha256=" + std::string(64, 'b')}, "\n"),
       digestLine},
      {"digest in capitals", joined({kicadLine, modeLine, editorsLine, "host_payload_sha256=" + std::string(64, 'A')}, "\n"),
       digestLine},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = firstOmittedBridgeLine(c.output, digest);
    EXPECT_EQ(got, c.want) << c.name << "\n  output: [" << c.output << "]";
  }
}

TEST(NamesKiCadVersion, MatchesTenZeroFiveWithNoDigitBeforeOrAfter) {
  struct Case {
    std::string output;
    bool want;
  };
  const Case cases[] = {
      {"10.0.5", true},
      {"10.0.5\n", true},
      {"10.0.5\r\n", true},
      {"KiCad 10.0.5-rc1 (release build)\n", true},
      {"v10.0.5", true},
      {"10.0.5.1", true},
      {"110.0.5 then 10.0.5", true},
      {"10.0.50\n", false},
      {"110.0.5\n", false},
      {"10.0.4\n", false},
      {"10.0.510.0.5", false},
      {"10x0x5", false},
      {"10.0,5", false},
      {"", false},
      {"line one\n10.0.5", true},
      {"1\n10.0.5\n2", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesKiCadVersion(c.output), c.want) << "output: [" << c.output << "]";
  }
}

}  // namespace
}  // namespace lumenstack
