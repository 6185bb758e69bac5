// Errors as values: every operation that can fail returns Result<T> (or Status) and throws nothing.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace lumenstack {

// An error is its message text: short, lower case except for names, no final full stop.
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  [[nodiscard]] const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

// The failure of an operation, as the value to return: `return fail("trailing JSON data");`.
[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}

// Context added once, at the layer that knows it: wrap("locate launcher", e) reads
// "locate launcher: <e's text>".
[[nodiscard]] inline std::unexpected<Error> wrap(std::string_view context, const Error& inner) {
  std::string text;
  text.reserve(context.size() + 2 + inner.message().size());
  text.append(context).append(": ").append(inner.message());
  return std::unexpected(Error(std::move(text)));
}

}  // namespace lumenstack
