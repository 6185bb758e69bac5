/*
 * Builds and stores the receipt for one launch. preflightReceiptPath names the file from the
 * launch nonce, preflightReceiptText renders the verified identities as one sorted compact JSON
 * line, and writePreflightReceipt puts those bytes in place through a temporary sibling file. The
 * caller computes the path once and hands it both to the writer and to the children's environment,
 * so both refer to the same file.
 */
#include "launch/preflight_receipt.h"

#include <algorithm>
#include <vector>

#include "lumenstack/filesystem.h"
#include "lumenstack/json_writer.h"
#include "lumenstack/path.h"

namespace lumenstack {

std::string preflightReceiptPath(const std::string& stateRoot, std::string_view nonce) {
  const std::string name = "preflight-" + std::string(nonce) + ".json";
  return hostpath::join({stateRoot, name});
}

std::string preflightReceiptText(const installLayout& layout, const verifiedInstall& install,
                                 std::string_view nonce) {
  std::vector<json::Member> members = {
      {.key = "schema_version", .value = std::string(preflightReceiptSchema)},
      {.key = "launch_nonce", .value = std::string(nonce)},
      {.key = "editor_target", .value = layout.editorTarget},
      {.key = "source_sha", .value = install.packageManifest.SourceSHA},
      {.key = "source_tree_sha", .value = install.packageManifest.SourceTreeSHA},
      {.key = "host_payload_sha256", .value = install.nativeManifest.HostBridge.PayloadSHA256},
  };
  // Sorting makes the text independent of the initializer's order. The resulting key order is
  // editor_target, host_payload_sha256, launch_nonce, schema_version, source_sha, source_tree_sha
  // ("schema" precedes "source" because 'c' < 'o').
  std::ranges::sort(members, {}, &json::Member::key);
  return json::compactObject(members) + "\n";
}

Status writePreflightReceipt(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  Status done = writeOwnerOnlyFile(temporary, bytes);
  // The rename runs only after a successful write, so a failed write never replaces what is
  // already at `path`.
  if (done) done = renameReplacing(temporary, path);
  // Its name holds the launch nonce: nothing else would ever reuse or remove it.
  if (!done) (void)removeFile(temporary);
  return done;
}

}  // namespace lumenstack
