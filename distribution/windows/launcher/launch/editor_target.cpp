/*
 * Chooses between eeschema and pcbnew and rewrites the design arguments the editor gets.
 * designExtension finds a path's extension without crossing a separator. chooseEditorTarget falls
 * through the option, the environment variable and the file arguments. normalizeEditorArguments
 * uses the chosen target to expand a lone project into its companion file, then makes relative
 * design paths absolute.
 */
#include "launch/editor_target.h"

#include "lumenstack/environment.h"
#include "lumenstack/filesystem.h"
#include "lumenstack/path.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

constexpr std::string_view schematicExtension = ".kicad_sch";
constexpr std::string_view boardExtension = ".kicad_pcb";
constexpr std::string_view projectExtension = ".kicad_pro";

bool hasExtension(std::string_view argument, std::string_view extension) {
  // Comparison ignores ASCII letter case, so "AMP.KICAD_PCB" counts as a board.
  return equalsIgnoringAsciiCase(designExtension(argument), extension);
}

bool isDesignFile(std::string_view argument) {
  return hasExtension(argument, schematicExtension) || hasExtension(argument, boardExtension) ||
         hasExtension(argument, projectExtension);
}

// The path with its extension replaced, the rest kept as written.
std::string withExtension(std::string_view path, std::string_view extension) {
  // For example, "a\amp.kicad_pro" with ".kicad_sch" gives "a\amp.kicad_sch", and a path with no
  // extension simply has it appended.
  std::string out(path.substr(0, path.size() - designExtension(path).size()));
  out.append(extension);
  return out;
}

std::string targetFromFiles(const std::vector<std::string>& files) {
  // The first argument with a design extension decides; arguments before it without one are
  // skipped.
  for (const std::string& file : files) {
    if (hasExtension(file, boardExtension)) return "pcbnew";
    if (hasExtension(file, schematicExtension)) return "eeschema";
    if (hasExtension(file, projectExtension)) {
      // Any entry at all counts here; whether it is a usable file is the launch's concern.
      return statusOf(withExtension(file, schematicExtension)) ? "eeschema" : "pcbnew";
    }
  }
  return "pcbnew";
}

}  // namespace

std::string_view designExtension(std::string_view argument) {
  // The scan runs from the end and stops at the first separator, so "C:\my.designs\amp" yields
  // nothing. A trailing "." alone yields ".".
  for (std::size_t i = argument.size(); i > 0; --i) {
    const char c = argument[i - 1];
    if (winpath::isSeparator(c)) break;
    if (c == '.') return argument.substr(i - 1);
  }
  return {};
}

Result<std::string> chooseEditorTarget(const std::string& editorTargetOption, const std::vector<std::string>& files) {
  std::string target = editorTargetOption;
  if (target.empty()) target = getEnvironment("LUMENSTACK_KICAD_EDITOR_TARGET");
  if (target.empty()) target = targetFromFiles(files);
  // There is no case folding here: "PCBNEW" from the option or environment fails.
  if (target != "eeschema" && target != "pcbnew") return fail(std::string(invalidEditorTargetText));
  return target;
}

Result<normalizedEditorArguments> normalizeEditorArguments(const std::string& editorTarget,
                                                           const std::vector<std::string>& files) {
  normalizedEditorArguments result{files, {}};
  // Only a lone project is expanded; a project among several arguments passes on unchanged apart
  // from being made absolute.
  if (files.size() == 1 && hasExtension(files[0], projectExtension)) {
    const std::string_view companionExtension = editorTarget == "eeschema" ? schematicExtension : boardExtension;
    // The project is made absolute first, so the companion path is absolute too.
    Result<std::string> project = absolutePath(files[0]);
    if (!project) return std::unexpected(project.error());
    std::string companion = withExtension(*project, companionExtension);
    const Result<EntryKind> kind = statusOf(companion);
    // A failed status and an existing entry that is not a regular file give the same message.
    if (!kind || *kind != EntryKind::regular) {
      return fail("requested project is missing its " + editorTarget + " companion: " + companion);
    }
    result.editorArguments = {std::move(companion)};
  }
  // The editor runs in the package's bin: a design named relative to the user's folder would open
  // (or create) a file there.
  for (std::string& argument : result.editorArguments) {
    if (!isDesignFile(argument) || hostpath::isAbs(argument)) continue;
    Result<std::string> absolute = absolutePath(argument);
    if (!absolute) return std::unexpected(absolute.error());
    argument = std::move(*absolute);
  }
  // With several arguments, or a lone project that was not expanded, requestedDesignPath stays
  // empty.
  if (result.editorArguments.size() == 1 && (hasExtension(result.editorArguments[0], schematicExtension) ||
                                             hasExtension(result.editorArguments[0], boardExtension))) {
    result.requestedDesignPath = result.editorArguments[0];
  }
  return result;
}

}  // namespace lumenstack
