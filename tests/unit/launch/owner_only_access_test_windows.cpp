// Windows only: what the launcher creates for the user (per-user directories, the receipt) carries a
// protected access list with a single entry for the current user. POSIX checks the mode bits end to end.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumenstack/filesystem.h"
#include "lumenstack/text.h"

namespace lumenstack {
namespace {

std::vector<std::byte> currentUser() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::byte> user(size);
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
  CloseHandle(token);
  return user;
}

void expectOwnerOnly(const std::string& path) {
  SCOPED_TRACE(path);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &dacl, nullptr, &descriptor),
            ERROR_SUCCESS);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the parent's entries must not be inherited";
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_EQ(allowed->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
  std::vector<std::byte> user = currentUser();
  EXPECT_TRUE(EqualSid(&allowed->SidStart, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
  LocalFree(descriptor);
}

// Wine 8 accepts the security attributes of CreateDirectoryW and CreateFileW but keeps none of them:
// reading the access list back gives its fixed default, so only Windows itself can show the result.
bool isWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(OwnerOnlyAccess, NewDirectoriesAndFilesAdmitOnlyTheCurrentUser) {
  if (isWine()) GTEST_SKIP() << "Wine does not keep file security descriptors";
  wchar_t temp[MAX_PATH + 1];
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::string root = narrow(temp) + "lumenstack-owner-only-" + std::to_string(GetCurrentProcessId());
  const std::string nested = root + "\\Lumenstack\\KiCad\\state";
  ASSERT_TRUE(createDirectories(nested));
  const std::string receipt = nested + "\\preflight.json";
  ASSERT_TRUE(writeOwnerOnlyFile(receipt, "{}\n"));

  expectOwnerOnly(root);
  expectOwnerOnly(root + "\\Lumenstack");
  expectOwnerOnly(nested);
  expectOwnerOnly(receipt);

  DeleteFileW(widen(receipt).c_str());
  for (const std::string& dir : {nested, root + "\\Lumenstack\\KiCad", root + "\\Lumenstack", root}) {
    RemoveDirectoryW(widen(dir).c_str());
  }
}

}  // namespace
}  // namespace lumenstack
