// The seal text and its escaping. The expected texts and digests were computed once, independently of
// this code, with Python's json module plus the extra escapes ("<", ">", "&", U+2028, U+2029).
#include <gtest/gtest.h>

#include <string>

#include "lumenstack/sha256.h"
#include "manifest/seal.h"

namespace lumenstack {
namespace {

using namespace std::string_literals;

// A manifest with every reference digest set and no seal; the digests repeat '1', '2' and '3' so
// each is easy to find in the seal text.
packageManifest plainManifest() {
  packageManifest m;
  m.SchemaVersion = "lumenstack.windows_package_manifest.v1";
  m.SourceSHA = "0123456789abcdef0123456789abcdef01234567";
  m.SourceTreeSHA = "89abcdef0123456789abcdef0123456789abcdef";
  m.Platform = "windows";
  m.Architecture = "x64";
  m.SourceManifest = {"share/lumenstack-kicad/source.json", std::string(64, '2'), "lumenstack.source_manifest.v1"};
  m.CompiledHostManifest = {"share/lumenstack-kicad/native.json", std::string(64, '1'),
                            "lumenstack.native_package_manifest.v1"};
  m.WindowsIdentity = {"org.lumenstack.LumenstackKiCad", "share/lumenstack-kicad/lumenstack-kicad.ico",
                       std::string(64, '3')};
  return m;
}

// The seal text is compact JSON with keys sorted at every level and payload_sha256 left out, so
// the seal covers every other value of the package manifest.
constexpr std::string_view plainSeal =
    R"({"architecture":"x64","compiled_host_manifest":{"path":"share/lumenstack-kicad/native.json",)"
    R"("schema_version":"lumenstack.native_package_manifest.v1","sha256":"1111111111111111111111111111111111111111111111111111111111111111"},)"
    R"("platform":"windows","schema_version":"lumenstack.windows_package_manifest.v1",)"
    R"("source_manifest":{"path":"share/lumenstack-kicad/source.json","schema_version":"lumenstack.source_manifest.v1",)"
    R"("sha256":"2222222222222222222222222222222222222222222222222222222222222222"},)"
    R"("source_sha":"0123456789abcdef0123456789abcdef01234567","source_tree_sha":"89abcdef0123456789abcdef0123456789abcdef",)"
    R"("windows_identity":{"app_user_model_id":"org.lumenstack.LumenstackKiCad",)"
    R"("icon_path":"share/lumenstack-kicad/lumenstack-kicad.ico",)"
    R"("icon_sha256":"3333333333333333333333333333333333333333333333333333333333333333"}})";

TEST(SealTest, MatchesIndependentlyComputedTexts) {
  packageManifest hard = plainManifest();
  // An empty architecture still appears, as an empty string, in the seal text.
  hard.Architecture = "";
  hard.SourceManifest.SchemaVersion =
      "q\"b\\s/\b\t\n\f\r\x01\x1f\x7f<>&\u2028\u2029\u00e9\u20ac\U0001F600 end";
  // The s suffix is needed because the literal begins with a NUL; built from a plain char pointer
  // the string would stop there and be empty.
  hard.CompiledHostManifest.SchemaVersion = "\0\x0b\x1b</script>"s;
  const std::string hardSeal =
      "{\"architecture\":\"\",\"compiled_host_manifest\":{\"path\":\"share/lumenstack-kicad/native.json\","
      "\"schema_version\":\"\\u0000\\u000b\\u001b\\u003c/script\\u003e\","
      "\"sha256\":\"1111111111111111111111111111111111111111111111111111111111111111\"},\"platform\":\"windows\","
      "\"schema_version\":\"lumenstack.windows_package_manifest.v1\",\"source_manifest\":{\"path\":\"share/"
      "lumenstack-kicad/source.json\",\"schema_version\":\"q\\\"b\\\\s/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f"
      "\\u003c\\u003e\\u0026\\u2028\\u2029\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 end\","
      "\"sha256\":\"2222222222222222222222222222222222222222222222222222222222222222\"},"
      "\"source_sha\":\"0123456789abcdef0123456789abcdef01234567\",\"source_tree_sha\":"
      "\"89abcdef0123456789abcdef0123456789abcdef\",\"windows_identity\":{\"app_user_model_id\":"
      "\"org.lumenstack.LumenstackKiCad\",\"icon_path\":\"share/lumenstack-kicad/lumenstack-kicad.ico\","
      "\"icon_sha256\":\"3333333333333333333333333333333333333333333333333333333333333333\"}}";
  struct Case {
    std::string_view name;
    packageManifest manifest;
    std::string_view text;
    std::string_view digest;
  };
  const Case cases[] = {
      {"plain", plainManifest(), plainSeal, "aacb17080fac1dc98591926bbb3fa0640e012d8e61063e36897568ab34bd11a9"},
      {"hard", hard, hardSeal, "b3c021907c2695258f0515b3a9d09bc1964fb3458ecfcbbda42396e8dd51788b"},
  };
  // Each case checks the text, then that verifyPackageSeal accepts the manifest carrying its
  // digest.
  for (const Case& c : cases) {
    EXPECT_EQ(sealText(c.manifest), c.text) << c.name;
    packageManifest sealed = c.manifest;
    sealed.PayloadSHA256 = c.digest;
    EXPECT_TRUE(verifyPackageSeal(sealed)) << c.name;
  }
}

// Starting from a valid seal, each single change below must fail with the same message.
TEST(SealTest, AnyChangedValueOrDigestFormBreaksTheSeal) {
  packageManifest valid = plainManifest();
  valid.PayloadSHA256 = "aacb17080fac1dc98591926bbb3fa0640e012d8e61063e36897568ab34bd11a9";
  ASSERT_TRUE(verifyPackageSeal(valid));
  struct Case {
    std::string_view name;
    void (*change)(packageManifest&);
  };
  // The upper-case row has the same hex value as the valid seal yet fails, so the seal is compared
  // as exact lower-case text; an empty seal fails too.
  const Case cases[] = {
      {"architecture", [](packageManifest& m) { m.Architecture = "amd64"; }},
      {"source revision", [](packageManifest& m) { m.SourceSHA[0] = '1'; }},
      {"icon digest", [](packageManifest& m) { m.WindowsIdentity.IconSHA256[63] = '4'; }},
      {"compiled-host schema", [](packageManifest& m) { m.CompiledHostManifest.SchemaVersion += " "; }},
      {"source manifest path", [](packageManifest& m) { m.SourceManifest.Path = "share/other.json"; }},
      {"seal in upper case", [](packageManifest& m) { m.PayloadSHA256 = "AACB17080FAC1DC98591926BBB3FA0640E012D8E61063E36897568AB34BD11A9"; }},
      {"seal empty", [](packageManifest& m) { m.PayloadSHA256.clear(); }},
  };
  for (const Case& c : cases) {
    packageManifest changed = valid;
    c.change(changed);
    const Status got = verifyPackageSeal(changed);
    EXPECT_EQ(got ? "<success>" : got.error().message(), "Windows package manifest integrity check failed") << c.name;
  }
}

// The inputs cover no bytes, a short message, 56 bytes, which need a second block for padding, and
// a million bytes.
TEST(Sha256Test, PlatformProviderMatchesKnownDigests) {
  struct Case {
    std::string input;
    std::string_view digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha256Text(c.input), c.digest) << "input of " << c.input.size() << " bytes";
    // The same bytes in uneven pieces.
    Sha256 pieces;
    // Piece sizes run 1, 4, 13, 40, 121, 364 and on, so pieces straddle 64-byte blocks unevenly.
    // substr clamps the last piece, so "abc" is fed as "a" then "bc", and the empty input feeds no
    // piece at all.
    for (std::size_t at = 0, step = 1; at < c.input.size(); at += step, step = step * 3 + 1) {
      pieces.update(std::string_view(c.input).substr(at, step));
    }
    EXPECT_EQ(digestText(pieces.finish()), c.digest) << "input of " << c.input.size() << " bytes, in pieces";
  }
}

TEST(Sha256Test, LowerHexFormIsExact) {
  struct Case {
    std::string_view text;
    std::size_t length;
    bool want;
  };
  const Case cases[] = {
      {"0123456789abcdef", 16, true}, {"0123456789ABCDEF", 16, false}, {"0123456789abcdeg", 16, false},
      {"0123456789abcde", 16, false}, {"", 0, true},                   {" 123", 4, false},
  };
  for (const Case& c : cases) {
    // isLowerHex needs exactly the given length and only 0-9 and a-f. An empty text of length 0
    // passes, while a space, an upper-case letter or a short text fails.
    EXPECT_EQ(isLowerHex(c.text, c.length), c.want) << "text: " << c.text << " length: " << c.length;
  }
}

}  // namespace
}  // namespace lumenstack
