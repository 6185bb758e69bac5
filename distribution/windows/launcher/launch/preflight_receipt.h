// The preflight receipt: what was verified for one launch, left in the state root for the children
// (whose environment names it) and for later inspection. The launcher never deletes it.
#pragma once

#include <string>
#include <string_view>

#include "layout.h"
#include "lumenstack/error.h"
#include "manifest/verification.h"

namespace lumenstack {

inline constexpr std::string_view preflightReceiptSchema = "lumenstack.windows_launcher_preflight.v1";

// "preflight-<nonce>.json" in the state root.
[[nodiscard]] std::string preflightReceiptPath(const std::string& stateRoot, std::string_view nonce);
// Compact JSON, members in ascending byte order of their keys, then one line feed.
[[nodiscard]] std::string preflightReceiptText(const installLayout& layout, const verifiedInstall& install,
                                               std::string_view nonce);
// Writes "<path>.tmp" owner-only, flushed to storage, and renames it over `path`, so neither a reader nor
// a crash ever leaves a partial receipt under its final name. When the write or the rename fails, the
// ".tmp" file is deleted (as far as possible) and the error returned unchanged.
[[nodiscard]] Status writePreflightReceipt(const std::string& path, std::string_view bytes);

}  // namespace lumenstack
