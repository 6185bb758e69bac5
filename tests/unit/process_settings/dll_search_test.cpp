// The DLL search rules through the seam of procedures: the order of the calls, the stop after a refused
// directory, and the error texts.
#include <gtest/gtest.h>

#include "process_settings.h"

namespace lumenstack {
namespace {

// Records every call; fails the one whose record equals `refuse` with the system's text `reason`.
struct FakeSystem {
  // Compared with each whole call record, that is the procedure's name, a space and its argument.
  std::string refuse;
  std::string reason;
  // Every call made, in order, including a refused one.
  std::vector<std::string> calls;

  // The returned procedures hold this object's address, so the FakeSystem must outlive them. Both
  // go through one answer, which records the call before deciding. Flags are written in decimal,
  // so 0xE00 appears as 3584.
  dllSearchProcedures procedures() {
    auto answer = [this](std::string call) -> Status {
      calls.push_back(call);
      if (call == refuse) return fail(reason);
      return {};
    };
    return {
        [answer](std::uint32_t flags) { return answer("SetDefaultDllDirectories " + std::to_string(flags)); },
        [answer](const std::string& directory) { return answer("AddDllDirectory " + directory); },
    };
  }
};

// Each call ends with "; ", so two sequences compare as one string and a failing check prints both
// whole.
std::string joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += call + "; ";
  return text;
}

// The order is defaults, then bin, then lib, and the first refusal ends the sequence, so a refused
// bin leaves lib untried. A refused defaults call returns the system text bare. A refused
// directory prefixes it with AddDllDirectory and the path in parentheses.
TEST(ConfigurePackageDLLSearch, SetsTheDefaultsThenAddsBinThenLibAndStopsAtTheFirstRefusal) {
  installLayout layout;
  layout.bin = R"(C:\Lumenstack\bin)";
  layout.lib = R"(C:\Lumenstack\lib)";
  const std::string setDefaults = "SetDefaultDllDirectories 3584";  // 0xE00
  const std::string addBin = R"(AddDllDirectory C:\Lumenstack\bin)";
  const std::string addLib = R"(AddDllDirectory C:\Lumenstack\lib)";
  struct Case {
    std::string name;
    std::string refuse;
    std::string reason;
    std::vector<std::string> wantCalls;
    std::string wantError;  // empty: success
  };
  const Case cases[] = {
      {"all accepted", "", "", {setDefaults, addBin, addLib}, ""},
      {"defaults refused", setDefaults, "The parameter is incorrect.", {setDefaults}, "The parameter is incorrect."},
      {"bin refused, lib not tried", addBin, "The system cannot find the file specified.", {setDefaults, addBin},
       R"(AddDllDirectory(C:\Lumenstack\bin): The system cannot find the file specified.)"},
      {"lib refused", addLib, "Access is denied.", {setDefaults, addBin, addLib},
       R"(AddDllDirectory(C:\Lumenstack\lib): Access is denied.)"},
  };
  for (const Case& c : cases) {
    FakeSystem system{c.refuse, c.reason, {}};
    const Status got = configurePackageDLLSearchWith(system.procedures(), layout);
    // Success maps to an empty text so it can meet wantError.
    EXPECT_EQ(got ? std::string() : got.error().message(), c.wantError) << c.name;
    EXPECT_EQ(joined(system.calls), joined(c.wantCalls)) << c.name;
  }
}

// Success is a clear top bit, that is the HRESULT read as a signed 32-bit number is zero or more:
// 0x7fffffff passes, 0x80000000 fails.
TEST(ApplyProcessIdentity, SuccessIsEveryNonNegativeHRESULT) {
  struct Case {
    std::uint32_t hresult;
    bool want;
  };
  const Case cases[] = {
      {0x00000000, true},  {0x00000001, true},  {0x7fffffff, true},
      {0x80000000, false}, {0x80070057, false}, {0xffffffff, false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSuccessHRESULT(c.hresult), c.want) << std::hex << "hresult 0x" << c.hresult;
}

// Leading zeros are kept, as in 0x8000000a, and an empty system text still leaves its parentheses.
TEST(ApplyProcessIdentity, ErrorShowsTheHRESULTInEightLowercaseDigitsAndTheSystemText) {
  EXPECT_EQ(appUserModelIDError(0x80070057, "The parameter is incorrect.").message(),
            "set Lumenstack AppUserModelID: HRESULT 0x80070057 (The parameter is incorrect.)");
  EXPECT_EQ(appUserModelIDError(0x8000000a, "").message(), "set Lumenstack AppUserModelID: HRESULT 0x8000000a ()");
}

}  // namespace
}  // namespace lumenstack
