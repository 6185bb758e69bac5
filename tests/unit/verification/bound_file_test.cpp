// readBoundFile, readJSONFile and decodeExactJSON: the path rules, the install-root binding, the
// regular-file rule and the exact JSON rules of the manifests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lumenstack/json_reader.h"
#include "lumenstack/path.h"
#include "lumenstack/sha256.h"
#include "manifest/bound_file.h"
#include "package_fixture.h"

namespace lumenstack {
namespace {

using testing::TestDirectory;
using testing::writeFile;

// The digest the tests expect for a file with no bytes. Checking against this fixed text, as well
// as against sha256Text, catches a fault the two computations share.
constexpr std::string_view emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Folds a result into one string for EXPECT_EQ. It gives the error message, or "<success>", which
// no expected message equals, so an unexpected success still fails with a readable value.
std::string errorOf(const Result<FileContent>& result) { return result ? "<success>" : result.error().message(); }

class BoundFileTest : public ::testing::Test {
 protected:
  // Builds the install root for the read tests: a manifest under share, a file under a directory
  // whose name merely begins with "..", and an empty file.
  void SetUp() override {
    root = hostpath::join({directory.path(), "root"});
    writeFile(hostpath::join({root, "share", "m.json"}), "{}");
    writeFile(hostpath::join({root, "..cache", "m.json"}), "cached");
    writeFile(hostpath::join({root, "empty"}), "");
  }
  // Owns the scratch directory; its destructor removes the root and everything SetUp wrote.
  TestDirectory directory;
  std::string root;
};

TEST_F(BoundFileTest, UnsafePathsAreRefusedBeforeAnyFileIsTouched) {
  // The root does not exist: a path that got past the form checks would fail with "resolve install root".
  const std::string missingRoot = hostpath::join({directory.path(), "absent"});
  struct Case {
    std::string_view path;
    std::string_view want;
  };
  // Each case breaks the form of a manifest path: it is empty or absolute, names a share, has a
  // doubled or trailing separator, a "." or ".." element, a backslash, a drive, or a colon in a
  // name. Each message quotes the path as given.
  const Case cases[] = {
      {"", R"(manifest path is unsafe: "")"},
      {"/share/m.json", R"(manifest path is unsafe: "/share/m.json")"},
      {"share/m.json/", R"(manifest path is unsafe: "share/m.json/")"},
      {"share//m.json", R"(manifest path is unsafe: "share//m.json")"},
      {"//host/share/m.json", R"(manifest path is unsafe: "//host/share/m.json")"},
      {"./share/m.json", R"(manifest path is unsafe: "./share/m.json")"},
      {"share/./m.json", R"(manifest path is unsafe: "share/./m.json")"},
      {"share/.", R"(manifest path is unsafe: "share/.")"},
      {"../root/share/m.json", R"(manifest path is unsafe: "../root/share/m.json")"},
      {"share/../share/m.json", R"(manifest path is unsafe: "share/../share/m.json")"},
      {"share/..", R"(manifest path is unsafe: "share/..")"},
      {"share\\m.json", R"(manifest path is unsafe: "share\\m.json")"},
      {"share/m.json\\", R"(manifest path is unsafe: "share/m.json\\")"},
      {"C:/share/m.json", R"(manifest path is unsafe: "C:/share/m.json")"},
      {"C:share/m.json", R"(manifest path is unsafe: "C:share/m.json")"},
      {"share/m.json:stream", R"(manifest path is unsafe: "share/m.json:stream")"},
  };
  for (const Case& c : cases) {
    // The expected texts escape as quoted() does, so the backslash cases show doubled backslashes
    // inside the quotes.
    EXPECT_EQ(errorOf(readBoundFile(missingRoot, c.path)), c.want) << "path: " << quoted(c.path);
  }
}

TEST_F(BoundFileTest, ReadsFilesInsideTheRoot) {
  struct Case {
    std::string_view path;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"share/m.json", "{}"},
      {"..cache/m.json", "cached"},  // a name that merely begins with ".." stays inside
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const Result<FileContent> got = readBoundFile(root, c.path);
    // ASSERT stops at the first failed read, since got-> below would otherwise reach into an error
    // result.
    ASSERT_TRUE(got) << "path: " << c.path << " got: " << got.error().message();
    EXPECT_EQ(got->bytes, c.bytes) << "path: " << c.path;
    // The digest must cover exactly the returned bytes. For example, "empty" has zero bytes, so
    // its digest must also equal emptyDigest below.
    EXPECT_EQ(got->digest, sha256Text(c.bytes)) << "path: " << c.path;
  }
  EXPECT_EQ(readBoundFile(root, "empty")->digest, emptyDigest);
}

// Each stage fails with its own message. A missing root fails while resolving the root, and a
// missing directory fails while resolving the parent. A missing file, or a directory at the last
// element, gives "missing or not regular" with the relative path as passed.
TEST_F(BoundFileTest, ReportsWhatIsMissingOrWrong) {
  const std::string missingRoot = hostpath::join({directory.path(), "absent"});
  const Result<FileContent> noRoot = readBoundFile(missingRoot, "share/m.json");
  EXPECT_TRUE(errorOf(noRoot).starts_with("resolve install root: ")) << errorOf(noRoot);

  const Result<FileContent> noDirectory = readBoundFile(root, "nowhere/m.json");
  EXPECT_TRUE(errorOf(noDirectory).starts_with("resolve manifest parent: ")) << errorOf(noDirectory);

  EXPECT_EQ(errorOf(readBoundFile(root, "share/absent.json")),
            "required package file is missing or not regular: share/absent.json");
  // share exists but is a directory, so it is refused as not regular rather than read.
  EXPECT_EQ(errorOf(readBoundFile(root, "share")), "required package file is missing or not regular: share");

  // A NUL names no file, even where the bytes before it do.
  const std::string nulInName = std::string("share/m.json") + '\0' + ".txt";
  // The message repeats the whole name, NUL included, so the comparison uses the std::string built
  // above rather than text that would stop at the NUL.
  EXPECT_EQ(errorOf(readBoundFile(root, nulInName)), "required package file is missing or not regular: " + nulInName);
  const Result<FileContent> nulInDirectory = readBoundFile(root, std::string("share") + '\0' + "/m.json");
  // With the NUL in the directory part, resolving the parent fails first, so only the prefix is
  // checked. quoted keeps the NUL visible in the failure output.
  EXPECT_TRUE(errorOf(nulInDirectory).starts_with("resolve manifest parent: ")) << quoted(errorOf(nulInDirectory));
}

TEST_F(BoundFileTest, LinksAreFollowedOnlyWhileTheyStayInsideTheRoot) {
  if (!LUMENSTACK_TEST_UNIX_LINKS) {
    GTEST_SKIP() << "Wine shows no Unix link as a reparse point, so links are tested on the native twin only";
  }
  namespace fs = std::filesystem;
  const fs::path base(directory.path());
  writeFile((base / "outside" / "m.json").string(), "outside");
  // alias points inside the root and escape points to a sibling of it, so the two differ only in
  // where the link resolves.
  fs::create_directory_symlink(base / "root" / "share", base / "root" / "alias");
  fs::create_directory_symlink(base / "outside", base / "root" / "escape");
  // link.json is a file link at the last element; it is refused as not regular even though its
  // target is a regular file inside the root.
  fs::create_symlink(base / "root" / "share" / "m.json", base / "root" / "share" / "link.json");
  // rootlink makes the install root itself a link; reading through it must still succeed.
  fs::create_directory_symlink(base / "root", base / "rootlink");

  const Result<FileContent> viaAlias = readBoundFile(root, "alias/m.json");
  EXPECT_TRUE(viaAlias) << errorOf(viaAlias);
  EXPECT_EQ(errorOf(readBoundFile(root, "escape/m.json")), "manifest path leaves the install root");
  EXPECT_EQ(errorOf(readBoundFile(root, "share/link.json")),
            "required package file is missing or not regular: share/link.json");
  const Result<FileContent> viaLinkedRoot = readBoundFile((base / "rootlink").string(), "share/m.json");
  EXPECT_TRUE(viaLinkedRoot) << errorOf(viaLinkedRoot);
}

// The source manifest's record has a nested record, enough to see the decoding rules.
using Record = sourceManifest;

class JSONFileTest : public ::testing::Test {
 protected:
  // The file carries the manifest's name because decode errors name it (see decodePrefix). Each
  // call overwrites the same file, so no case sees another's text.
  std::string manifest(std::string_view text) {
    const std::string path = hostpath::join({directory.path(), "LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json"});
    writeFile(path, text);
    return path;
  }
  TestDirectory directory;
};

TEST_F(JSONFileTest, DecodesWithTheManifestRules) {
  struct Case {
    std::string_view text;
    std::string_view schema, binding, head;
  };
  // The cases show the decoding rules. Whitespace around the value is allowed, and key matching
  // ignores letter case. A repeated key keeps its last value. A repeated nested record is merged
  // field by field: the last case takes binding "1" from the first identity and head_sha "3" from
  // the second.
  const Case cases[] = {
      {R"({"schema_version":"v","identity":{"binding":"1","head_sha":"2"}})", "v", "1", "2"},
      {" \r\n\t{\"schema_version\":\"v\"} \n\n ", "v", "", ""},
      {R"({"SCHEMA_VERSION":"upper","Identity":{"BINDING":"1"}})", "upper", "1", ""},
      {R"({"schema_version":"first","schema_version":"second"})", "second", "", ""},
      {R"({"identity":{"binding":"1","head_sha":"2"},"identity":{"head_sha":"3"}})", "", "1", "3"},
  };
  for (const Case& c : cases) {
    // A fresh record per case, so fields absent from the text stay empty instead of keeping an
    // earlier case's values.
    Record got;
    const std::string path = manifest(c.text);
    const Result<FileContent> read = readJSONFile(path, got);
    ASSERT_TRUE(read) << "input: " << c.text << " got: " << read.error().message();
    EXPECT_EQ(got.SchemaVersion, c.schema) << "input: " << c.text;
    EXPECT_EQ(got.Identity.Binding, c.binding) << "input: " << c.text;
    EXPECT_EQ(got.Identity.HeadSHA, c.head) << "input: " << c.text;
    // The returned bytes are the whole file, surrounding whitespace included, and the digest
    // covers all of them.
    EXPECT_EQ(read->bytes, c.text);
    EXPECT_EQ(read->digest, sha256Text(c.text));
  }
}

TEST_F(JSONFileTest, RefusesWithTheNamedErrors) {
  const std::string decodePrefix = "decode LUMENSTACK-WINDOWS-PACKAGE-MANIFEST.json: ";
  struct Case {
    std::string_view text;
    std::string_view wantPrefix;  // the decoder's own wording follows
    bool trailing;
  };
  // Empty text, an undeclared key at either level, a byte-order mark and a number where a string
  // is declared all fail in the decoder and carry the file-name prefix. Anything but whitespace
  // after the first value is reported instead as trailing data, naming the full path.
  const Case cases[] = {
      {"", decodePrefix, false},
      {R"({"schema_version":"v","undeclared":"x"})", decodePrefix, false},
      {R"({"identity":{"undeclared":"x"}})", decodePrefix, false},
      {"\xEF\xBB\xBF{}", decodePrefix, false},
      {R"({"schema_version":1})", decodePrefix, false},
      {"{} {}", "", true},
      {"{}}", "", true},
      {"{}\n,", "", true},
  };
  for (const Case& c : cases) {
    Record ignored;
    const std::string path = manifest(c.text);
    const std::string got = errorOf(readJSONFile(path, ignored));
    if (c.trailing) {
      EXPECT_EQ(got, "manifest contains trailing data: " + path) << "input: " << quoted(c.text);
    } else {
      // The size check requires the decoder's own wording after the prefix, not the prefix alone.
      EXPECT_TRUE(got.starts_with(c.wantPrefix) && got.size() > c.wantPrefix.size())
          << "input: " << quoted(c.text) << " got: " << got;
    }
  }
}

TEST_F(JSONFileTest, RefusesWhatIsNotARegularFile) {
  Record ignored;
  const std::string missing = hostpath::join({directory.path(), "absent.json"});
  // A missing file and a directory give the same message, with the path exactly as passed.
  EXPECT_EQ(errorOf(readJSONFile(missing, ignored)), "required manifest is missing or not regular: " + missing);
  EXPECT_EQ(errorOf(readJSONFile(directory.path(), ignored)),
            "required manifest is missing or not regular: " + directory.path());
}

TEST(DecodeExactJSONTest, SkipsUndeclaredKeysAndRefusesTrailingData) {
  Record got;
  // Undeclared keys are skipped whole, nested arrays and nulls included, at the top and inside
  // identity, while the declared fields still decode.
  ASSERT_TRUE(
      decodeExactJSON(R"({"schema_version":"v","extra":{"deep":[1,2]},"identity":{"binding":"1","x":null}})", got));
  EXPECT_EQ(got.SchemaVersion, "v");
  EXPECT_EQ(got.Identity.Binding, "1");

  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // Trailing whitespace succeeds, shown as the empty string; a second value or any other text is
  // trailing data.
  const Case cases[] = {{"{}{}", "trailing JSON data"}, {"{} x", "trailing JSON data"}, {"{}\n\t ", ""}};
  for (const Case& c : cases) {
    Record record;
    const Status status = decodeExactJSON(c.text, record);
    EXPECT_EQ(status ? "" : status.error().message(), c.want) << "input: " << quoted(c.text);
  }
}

TEST(DecodeExactJSONTest, PassesTheDecoderFaultOnUnchanged) {
  for (const std::string_view text : {"", "{\"schema_version\":true}", "[]", "{"}) {
    Record viaDecoder;
    Record viaExact;
    // The plain decoder runs with the same skip rule on each input, so its message is the
    // reference. Every input fails inside decoding, and decodeExactJSON must return that message
    // unchanged.
    const Result<std::size_t> decoder = json::decode(text, viaDecoder, json::UndeclaredKeys::skip);
    const Status exact = decodeExactJSON(text, viaExact);
    ASSERT_FALSE(decoder) << "input: " << quoted(text);
    ASSERT_FALSE(exact) << "input: " << quoted(text);
    EXPECT_EQ(exact.error().message(), decoder.error().message()) << "input: " << quoted(text);
  }
}

TEST(HashRegularFileTest, StreamsTheWholeFileAndRefusesNonRegularEntries) {
  TestDirectory directory;
  // Larger than one read block and not a multiple of it, so the block joins are covered.
  std::string big(2 * 1024 * 1024 + 12345, '\0');
  // A varying byte pattern, so a block that is read twice or skipped changes the digest.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) % 251);
  const std::string bigPath = hostpath::join({directory.path(), "big.exe"});
  const std::string emptyPath = hostpath::join({directory.path(), "empty.exe"});
  writeFile(bigPath, big);
  writeFile(emptyPath, "");

  // value_or gives "<error>", which is never a digest, so a failed hash shows up as a mismatch.
  EXPECT_EQ(hashRegularFile(bigPath).value_or("<error>"), sha256Text(big));
  EXPECT_EQ(hashRegularFile(emptyPath).value_or("<error>"), emptyDigest);

  const std::string missing = hostpath::join({directory.path(), "absent.exe"});
  // A missing file, a directory and the entry named by LUMENSTACK_TEST_NULL_DEVICE are each
  // refused with the same message, with the path as passed.
  for (const std::string& path : {missing, directory.path(), std::string(LUMENSTACK_TEST_NULL_DEVICE)}) {
    const Result<std::string> got = hashRegularFile(path);
    EXPECT_EQ(got ? "<success>" : got.error().message(), "required package file is missing or not regular: " + path);
  }
}

TEST(HashRegularFileTest, RefusesALinkAtTheLastElement) {
  if (!LUMENSTACK_TEST_UNIX_LINKS) {
    GTEST_SKIP() << "Wine shows no Unix link as a reparse point, so links are tested on the native twin only";
  }
  TestDirectory directory;
  const std::string target = hostpath::join({directory.path(), "real.exe"});
  const std::string link = hostpath::join({directory.path(), "link.exe"});
  writeFile(target, "program");
  std::filesystem::create_symlink(target, link);
  // readBoundFile follows directory links inside the root, but hashRegularFile refuses a link at
  // the last element even though its target is a regular file.
  const Result<std::string> got = hashRegularFile(link);
  EXPECT_EQ(got ? "<success>" : got.error().message(), "required package file is missing or not regular: " + link);
}

}  // namespace
}  // namespace lumenstack
