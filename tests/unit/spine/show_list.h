// How the tests show a list of arguments in a failure message: ["a" "b" ].
#pragma once

#include <string>
#include <vector>

namespace lumenstack::testing {

inline std::string show(const std::vector<std::string>& list) {
  std::string text = "[";
  for (const std::string& item : list) text.append("\"").append(item).append("\" ");
  return text + "]";
}

}  // namespace lumenstack::testing
