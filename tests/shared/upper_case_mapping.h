// The upper-case mapping as tools/unicode/upper_case_table.py computes it, code point by code point,
// read from the file its --mapping mode writes at build time (LUMENSTACK_UPPER_CASE_MAPPING).
#pragma once

#include <fstream>
#include <string>
#include <unordered_map>

namespace lumenstack::test {

// Code point => its simple upper case, for every code point that has one other than itself; empty
// when the file cannot be read.
inline std::unordered_map<char32_t, char32_t> readUpperCaseMapping(const std::string& path) {
  std::unordered_map<char32_t, char32_t> mapping;
  std::ifstream in(path);
  std::string from, to;
  while (in >> from >> to) {
    mapping[static_cast<char32_t>(std::stoul(from, nullptr, 16))] = static_cast<char32_t>(std::stoul(to, nullptr, 16));
  }
  return mapping;
}

}  // namespace lumenstack::test
