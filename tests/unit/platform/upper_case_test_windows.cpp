// Windows: the upper case the environment block is sorted by is the system's own, for every unit of
// the basic plane. Wine's case table is built by the same rule as Windows', so this runs under Wine too.
#include <windows.h>

#include <gtest/gtest.h>

#include "lumenstack/windows_rules.h"

namespace lumenstack {
namespace {

TEST(WindowsUpperCase, MatchesTheSystemForEveryUnit) {
  using Upcase = WCHAR(WINAPI*)(WCHAR);
  const auto upcase = reinterpret_cast<Upcase>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  ASSERT_NE(upcase, nullptr);
  int differences = 0;
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    const auto ours = static_cast<unsigned>(windowsUpperCase(static_cast<char16_t>(unit)));
    const auto system = static_cast<unsigned>(upcase(static_cast<WCHAR>(unit)));
    if (ours != system && ++differences <= 20) {
      ADD_FAILURE() << std::hex << "U+" << unit << ": ours U+" << ours << ", the system's U+" << system;
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace lumenstack
