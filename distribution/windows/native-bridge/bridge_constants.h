// The bridge's identity constants. The protocol, presentation schema and trusted-project-mutation
// value serve both the identity report and the presentation contract, so the report always names
// exactly what the contract enforces. Each is a view (start and byte count) with its length checked.
#pragma once

#include <string_view>

#include "bridge_version.h"  // bridgeNameAndVersion
#include "host_payload_sha256.h"

namespace lumenstack::bridge {

inline constexpr std::string_view kicadVersion = "10.0.5";
inline constexpr std::string_view hostMode = "compiled_kicad_aui";
inline constexpr std::string_view editors = "eeschema,pcbnew";
inline constexpr std::string_view serviceProtocol = "lumenstack.native_host.service.v1";
inline constexpr std::string_view loadedWindowReceiptSchema = "lumenstack.native_loaded_window_receipt.v1";

inline constexpr std::string_view protocol = "lumenstack.native_host.v1";
static_assert(protocol.size() == 25);
inline constexpr std::string_view presentationSchema = "lumenstack.kicad_native_host_bridge_presentation.v1";
static_assert(presentationSchema.size() == 51);
inline constexpr std::string_view trustedProjectMutation = "forbidden";
static_assert(trustedProjectMutation.size() == 9);

}  // namespace lumenstack::bridge
