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
  std::ranges::sort(members, {}, &json::Member::key);
  return json::compactObject(members) + "\n";
}

Status writePreflightReceipt(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  if (Status written = writeOwnerOnlyFile(temporary, bytes); !written) return written;
  return renameReplacing(temporary, path);
}

}  // namespace lumenstack
