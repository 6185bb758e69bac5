// Which KiCad editor a run opens, and the design-file arguments it is started with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/error.h"

namespace lumenstack {

inline constexpr std::string_view invalidEditorTargetText = "editor target must be eeschema or pcbnew";

// The text from the last "." to the end when no "\" or "/" follows that dot, else empty:
// "a\Amp.KICAD_SCH" => ".KICAD_SCH"; "C:\my.designs\amp" => "".
[[nodiscard]] std::string_view designExtension(std::string_view argument);

// The option if given, else LUMENSTACK_KICAD_EDITOR_TARGET if set and not empty, else the first file
// argument with a design extension (letter case ignored): a board selects pcbnew, a schematic eeschema,
// a project eeschema when anything exists at its path with ".kicad_sch" in place of its extension.
// Nothing found: pcbnew. The result must be exactly "eeschema" or "pcbnew".
[[nodiscard]] Result<std::string> chooseEditorTarget(const std::string& editorTargetOption,
                                                     const std::vector<std::string>& files);

struct normalizedEditorArguments {
  std::vector<std::string> editorArguments;
  std::string requestedDesignPath;  // empty unless the user asked for exactly one design
};

// A single project argument becomes the absolute path of its design file of the editor's kind, which
// must be a regular file. Then every relative schematic, board or project argument (extension in any
// letter case) is made absolute against the current directory and drive and cleaned, since the editor
// runs in the package's bin; other arguments and absolute ones pass as typed, in their order. A single
// schematic or board (after those rewrites) is the requested design. Resolution errors unchanged.
[[nodiscard]] Result<normalizedEditorArguments> normalizeEditorArguments(const std::string& editorTarget,
                                                                         const std::vector<std::string>& files);

}  // namespace lumenstack
