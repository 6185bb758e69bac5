// What a stand-in received, written as one JSON object on one line for the tests to read, and the
// small steering helpers the stand-ins share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lumenstack/error.h"
#include "lumenstack/json_writer.h"

namespace standin {

// ["a","b"] with each element escaped as a JSON string.
[[nodiscard]] std::string jsonArray(const std::vector<std::string>& items);

// The process's working directory as UTF-8.
[[nodiscard]] std::string currentDirectory();

// The members every report starts with: "program", "arguments", "working_directory" and "environment"
// (every entry of the process environment, in the order the platform gives them).
[[nodiscard]] std::vector<lumenstack::json::Member> receivedMembers(std::string_view program,
                                                                  const std::vector<std::string>& arguments);

// Writes the object and a line feed to "<path>.tmp" and renames it over `path`, so a reader sees the
// whole report or none. Does nothing when `path` is empty.
[[nodiscard]] lumenstack::Status writeReport(const std::string& path, const std::vector<lumenstack::json::Member>& members);

// The decimal value of a variable, or `fallback` when it is unset or not a number.
[[nodiscard]] int integerVariable(std::string_view name, int fallback);

// Sleeps until the process is killed.
[[noreturn]] void waitUntilKilled();

}  // namespace standin
