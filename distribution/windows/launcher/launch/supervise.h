// One launch: receipt, native service, editor, supervision until the editor ends or the user interrupts.
#pragma once

#include <string>
#include <vector>

#include "launch/runtime_environment.h"
#include "layout.h"
#include "lumenstack/cancellation.h"
#include "lumenstack/error.h"
#include "manifest/verification.h"

namespace lumenstack {

[[nodiscard]] Status launchAndSupervise(CancelContext& interrupt, EnvironmentList environment,
                                        const std::string& stateRoot, const installLayout& layout,
                                        const verifiedInstall& install, const std::vector<std::string>& editorArguments);

}  // namespace lumenstack
