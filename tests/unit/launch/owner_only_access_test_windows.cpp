// Windows only: what the launcher creates for the user (per-user directories, the receipt) carries a
// protected access list granting the current user, SYSTEM and the Administrators group full control.
// POSIX checks the mode bits end to end.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumenstack/filesystem.h"
#include "lumenstack/text.h"
#include "lumenstack/windows_rules.h"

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

std::vector<std::byte> wellKnown(WELL_KNOWN_SID_TYPE type) {
  std::vector<std::byte> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  EXPECT_TRUE(CreateWellKnownSid(type, nullptr, sid.data(), &size));
  return sid;
}

// Protected, and exactly three entries granting full control: the current user, SYSTEM and the
// Administrators group; a directory passes them on to files and directories created inside it.
void expectOwnerOnlyDescriptor(PSECURITY_DESCRIPTOR descriptor, bool directory) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the parent's entries must not be inherited";
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl != nullptr);
  std::vector<std::byte> user = currentUser();
  const std::vector<std::byte> system = wellKnown(WinLocalSystemSid);
  const std::vector<std::byte> administrators = wellKnown(WinBuiltinAdministratorsSid);
  const PSID trustees[] = {reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, const_cast<std::byte*>(system.data()),
                           const_cast<std::byte*>(administrators.data())};
  ASSERT_EQ(dacl->AceCount, 3);
  for (DWORD i = 0; i < 3; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Mask & FILE_ALL_ACCESS, static_cast<DWORD>(FILE_ALL_ACCESS));
    const BYTE inherit = directory ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
    EXPECT_EQ(allowed->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), inherit);
    EXPECT_TRUE(EqualSid(&allowed->SidStart, trustees[i]));
  }
}

void expectOwnerOnly(const std::string& path, bool directory) {
  SCOPED_TRACE(path);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  nullptr, nullptr, &descriptor),
            ERROR_SUCCESS);
  expectOwnerOnlyDescriptor(descriptor, directory);
  LocalFree(descriptor);
}

std::string currentUserSid() {
  std::vector<std::byte> user = currentUser();
  wchar_t* sid = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid));
  std::string text = narrow(sid);
  LocalFree(sid);
  return text;
}

// The descriptor the launcher hands to CreateDirectoryW and CreateFileW, as the system reads it.
TEST(OwnerOnlyAccess, DescriptorGrantsTheUserSystemAndAdministratorsOnly) {
  for (const bool directory : {true, false}) {
    SCOPED_TRACE(directory ? "directory" : "file");
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        widen(ownerOnlyAccessSddl(currentUserSid(), directory)).c_str(), SDDL_REVISION_1, &descriptor, nullptr));
    expectOwnerOnlyDescriptor(descriptor, directory);
    LocalFree(descriptor);
  }
}

// Wine 8 accepts the security attributes of CreateDirectoryW and CreateFileW but keeps none of them:
// reading the access list back gives its fixed default, so only Windows itself can show the result.
bool isWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(OwnerOnlyAccess, NewDirectoriesAndFilesAdmitOnlyTheUserSystemAndAdministrators) {
  if (isWine()) GTEST_SKIP() << "Wine does not keep file security descriptors";
  wchar_t temp[MAX_PATH + 1];
  ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::string root = narrow(temp) + "lumenstack-owner-only-" + std::to_string(GetCurrentProcessId());
  const std::string nested = root + "\\Lumenstack\\KiCad\\state";
  ASSERT_TRUE(createDirectories(nested));
  const std::string receipt = nested + "\\preflight.json";
  ASSERT_TRUE(writeOwnerOnlyFile(receipt, "{}\n"));

  expectOwnerOnly(root, true);
  expectOwnerOnly(root + "\\Lumenstack", true);
  expectOwnerOnly(nested, true);
  expectOwnerOnly(receipt, false);

  DeleteFileW(widen(receipt).c_str());
  for (const std::string& dir : {nested, root + "\\Lumenstack\\KiCad", root + "\\Lumenstack", root}) {
    RemoveDirectoryW(widen(dir).c_str());
  }
}

}  // namespace
}  // namespace lumenstack
