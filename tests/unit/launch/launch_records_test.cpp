/*
 * Checks the per-launch records: the nonce and its hex text, the preflight receipt's JSON text,
 * and how that receipt reaches disk. The receipt is written to a sibling named path + ".tmp" and
 * then renamed over path. The failure cases require that a failed write and a failed rename each
 * remove that temporary file and return an error naming the step and the paths. Each disk test
 * works in its own ScratchDirectory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "launch/launch_nonce.h"
#include "launch/preflight_receipt.h"
#include "lumenstack/filesystem.h"
#include "scratch_directory.h"

namespace lumenstack {
namespace {

// The all-zero array prints as 32 zeros, so the array holds 16 bytes. Bytes given in the
// initializer fill from the front, 0xAB shows as "ab" and 0x0F as "0f", and unset bytes stay as 00
// pairs.
TEST(LaunchNonceText, TwoLowercaseDigitsPerByteHighNibbleFirst) {
  const struct {
    LaunchNonceBytes bytes;
    std::string want;
  } cases[] = {
      {{}, "00000000000000000000000000000000"},
      {{std::byte{0x01}, std::byte{0xAB}, std::byte{0xF0}, std::byte{0x0F}, std::byte{0x10}, std::byte{0xFF}},
       "01abf00f10ff00000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(launchNonceText(c.bytes), c.want);
}

TEST(DrawLaunchNonce, FreshLowercaseHexEachTime) {
  const Result<std::string> first = drawLaunchNonce();
  const Result<std::string> second = drawLaunchNonce();
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_TRUE(second) << second.error().message();
  // Each draw must be exactly 32 lowercase hex digits, the same form launchNonceText produces.
  for (const std::string& nonce : {*first, *second}) {
    EXPECT_EQ(nonce.size(), 32u) << nonce;
    EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
  }
  EXPECT_NE(*first, *second);
}

// Fills only the three manifest fields the receipt copies; their values reappear unchanged in the
// expected receipt text.
verifiedInstall sampleInstall() {
  verifiedInstall install;
  install.packageManifest.SourceSHA = "1111111111111111111111111111111111111111";
  install.packageManifest.SourceTreeSHA = "2222222222222222222222222222222222222222";
  install.nativeManifest.HostBridge.PayloadSHA256 = std::string(64, 'a');
  return install;
}

// Keys appear in sorted order with no spaces, and the text ends in exactly one line feed, so the
// whole string can be compared byte for byte.
TEST(PreflightReceiptText, CompactSortedMembersAndOneLineFeed) {
  installLayout layout;
  layout.editorTarget = "pcbnew";
  const std::string want =
      "{\"editor_target\":\"pcbnew\","
      "\"host_payload_sha256\":\"" + std::string(64, 'a') + "\","
      "\"launch_nonce\":\"0123456789abcdef0123456789abcdef\","
      "\"schema_version\":\"lumenstack.windows_launcher_preflight.v1\","
      "\"source_sha\":\"1111111111111111111111111111111111111111\","
      "\"source_tree_sha\":\"2222222222222222222222222222222222222222\"}\n";
  EXPECT_EQ(preflightReceiptText(layout, sampleInstall(), "0123456789abcdef0123456789abcdef"), want);
}

TEST(WritePreflightReceipt, ReplacesAnOldReceiptAndLeavesNoTemporaryFile) {
  const testing::ScratchDirectory scratch;
  const std::string path = preflightReceiptPath(scratch.path(), "abc");
  EXPECT_EQ(std::filesystem::path(path).filename().string(), "preflight-abc.json");
  // The old content is longer than the new one, so a write that overwrote in place would leave a
  // tail; the check needs the file to hold exactly "{}\n".
  ASSERT_TRUE(writeOwnerOnlyFile(path, "older and longer content"));

  const Status written = writePreflightReceipt(path, "{}\n");
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(readWholeFile(path).value_or("<unreadable>"), "{}\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(WritePreflightReceipt, FailureInAMissingDirectoryIsReturned) {
  const testing::ScratchDirectory scratch;
  // The parent folder does not exist, so the write must fail without leaving a receipt behind.
  const std::string path = preflightReceiptPath(scratch.file("missing"), "abc");
  EXPECT_FALSE(writePreflightReceipt(path, "{}\n"));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The temporary file's name holds the nonce, so nothing else would ever remove it after a failure.
TEST(WritePreflightReceipt, FailedRenameRemovesTheTemporaryFileAndReturnsItsError) {
  const testing::ScratchDirectory scratch;
  const std::string path = preflightReceiptPath(scratch.path(), "abc");
  // A non-empty folder now stands at the receipt's own path, so the temporary file can be written
  // but the final rename onto that path fails.
  std::filesystem::create_directories(std::filesystem::path(path) / "occupied");  // a folder cannot be replaced

  const Status written = writePreflightReceipt(path, "{}\n");
  ASSERT_FALSE(written);
  // The message begins with the step, the temporary path and the target path; the system's reason
  // after the colon varies by platform and is not checked.
  EXPECT_TRUE(written.error().message().starts_with("rename " + path + ".tmp " + path + ": "))
      << written.error().message();
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A write that fails part-way: the temporary name leads to a device that is always full.
TEST(WritePreflightReceipt, FailedWriteRemovesTheTemporaryFileAndReturnsItsError) {
  const testing::ScratchDirectory scratch;
  const std::string path = preflightReceiptPath(scratch.path(), "abc");
  const std::filesystem::path temporary = path + ".tmp";
  std::error_code linked;
  // The temporary name becomes a symbolic link to /dev/full, so opening it succeeds but writing
  // reports no space left.
  std::filesystem::create_symlink("/dev/full", temporary, linked);
  // Where the link cannot be made or /dev/full is not a character device, the test is skipped
  // rather than failed.
  if (linked || !std::filesystem::is_character_file("/dev/full")) {
    GTEST_SKIP() << "needs /dev/full and a symbolic link to it (Linux; Wine shows neither as they are)";
  }

  const Status written = writePreflightReceipt(path, "{}\n");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "write " + path + ".tmp: No space left on device");
  // symlink_status checks the link itself rather than the device it points to, so the temporary
  // name must really be gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporary)));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace lumenstack
