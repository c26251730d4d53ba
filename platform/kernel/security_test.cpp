#include "platform/kernel/security.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/handles.h"
#include "platform/testing/temp_machine.h"

using korla::testing::TempMachine;

namespace {

korla::machine::Facts User(bool administrator, bool elevated) {
  korla::machine::Facts f;
  f.administrator = administrator;
  f.elevated = elevated;
  return f;
}

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(-1);

bool InAdministrators() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins));
  BOOL member = FALSE;
  EXPECT_TRUE(CheckTokenMembership(nullptr, admins, &member));
  FreeSid(admins);
  return member;
}

// The attributes of the Administrators group in the token, or -1 when absent.
long AdministratorsAttributes(HANDLE token) {
  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), needed, &needed));
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &admins);
  long found = -1;
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const auto* sid = static_cast<const BYTE*>(groups->Groups[i].Sid);
    EXPECT_GE(sid, buffer.data());  // the SIDs live inside the caller's buffer
    EXPECT_LT(sid, buffer.data() + buffer.size());
    if (EqualSid(groups->Groups[i].Sid, admins)) found = groups->Groups[i].Attributes;
  }
  FreeSid(admins);
  return found;
}

}  // namespace

TEST(Security, TokenAnswersFollowTheFacts) {
  struct Case {
    bool administrator, elevated;
    bool member;
    long adminAttributes;
    DWORD elevationType;
  };
  const Case cases[] = {
      {true, true, true, SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED | SE_GROUP_OWNER, TokenElevationTypeFull},
      {true, false, false, SE_GROUP_USE_FOR_DENY_ONLY, TokenElevationTypeLimited},
      {false, false, false, -1, TokenElevationTypeDefault},
  };
  for (const auto& c : cases) {
    TempMachine machine(User(c.administrator, c.elevated));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(kCurrentProcess, TOKEN_QUERY, &token));
    EXPECT_EQ(InAdministrators(), c.member);
    EXPECT_EQ(AdministratorsAttributes(token), c.adminAttributes);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size));
    EXPECT_EQ(size, sizeof elevation);
    EXPECT_EQ(elevation.TokenIsElevated != 0, c.elevated);
    DWORD type = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size));
    EXPECT_EQ(type, c.elevationType);
    EXPECT_TRUE(CloseHandle(token));
  }
}

TEST(Security, SidsCompareByValue) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY, world = SECURITY_WORLD_SID_AUTHORITY;
  PSID a = nullptr, b = nullptr, c = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &a));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, 32, 544, 9, 9, 9, 9, 9, 9, &b));
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &c));
  EXPECT_TRUE(EqualSid(a, b));
  EXPECT_FALSE(EqualSid(a, c));
  EXPECT_EQ(GetLengthSid(a), 16u);
  BOOL member = FALSE;
  EXPECT_TRUE(CheckTokenMembership(nullptr, c, &member));  // everyone is in Everyone
  EXPECT_TRUE(member);
  EXPECT_EQ(FreeSid(a), nullptr);
  FreeSid(b);
  FreeSid(c);
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 0, 0, 0, 0, 0, 0, 0, 0, 0, &a));
}

TEST(Security, PrivilegesNeedElevationExceptTheUsersOwn) {
  struct Case {
    bool administrator, elevated;
    const char16_t* privilege;
    DWORD error;
  };
  const Case cases[] = {
      {true, true, SE_DEBUG_NAME, ERROR_SUCCESS},
      {true, false, SE_DEBUG_NAME, ERROR_NOT_ALL_ASSIGNED},
      {false, false, SE_LOAD_DRIVER_NAME, ERROR_NOT_ALL_ASSIGNED},
      {false, false, SE_SHUTDOWN_NAME, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    TempMachine machine(User(c.administrator, c.elevated));
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(kCurrentProcess, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES change{};
    change.PrivilegeCount = 1;
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, c.privilege, &change.Privileges[0].Luid));
    change.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    TOKEN_PRIVILEGES previous{};
    DWORD length = 0;
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &change, sizeof previous, &previous, &length));
    EXPECT_EQ(GetLastError(), c.error);
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(previous.PrivilegeCount, 1u);
      EXPECT_EQ(previous.Privileges[0].Attributes, 0u);  // it was off before
    }
    CloseHandle(token);
  }
  LUID luid;
  EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));

  TempMachine machine;
  HANDLE queryOnly = nullptr;
  ASSERT_TRUE(OpenProcessToken(kCurrentProcess, TOKEN_QUERY, &queryOnly));
  TOKEN_PRIVILEGES change{1, {{{19, 0}, SE_PRIVILEGE_ENABLED}}};
  EXPECT_FALSE(AdjustTokenPrivileges(queryOnly, FALSE, &change, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(queryOnly);
}
