/*
 * Builds an operation, optional path and reason message from errno, which is read before any text
 * is built.
 */
#include <cerrno>
#include <string>
#include <system_error>

#include "lumenstack/system_error.h"

namespace lumenstack {

Error lastSystemError(std::string_view operation, std::string_view path) {
  const int code = errno;
  std::string text(operation);
  if (!path.empty()) text.append(" ").append(path);
  text.append(": ").append(std::generic_category().message(code));
  return Error(std::move(text));
}

}  // namespace lumenstack
