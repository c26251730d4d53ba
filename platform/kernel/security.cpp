#include "platform/kernel/security.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/file_host.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"

using korla::kernel::files::Fail;

namespace korla::kernel {
namespace {

class Token : public KernelObject {
 public:
  explicit Token(DWORD access) : access(access) {}
  const DWORD access;
};

// A SID built in memory: revision 1, authority, sub-authorities.
std::vector<BYTE> MakeSid(BYTE authority, std::initializer_list<DWORD> subs) {
  std::vector<BYTE> sid(8 + 4 * subs.size());
  sid[0] = 1;
  sid[1] = static_cast<BYTE>(subs.size());
  sid[7] = authority;
  std::memcpy(sid.data() + 8, subs.begin(), 4 * subs.size());
  return sid;
}

struct Group {
  std::vector<BYTE> sid;
  DWORD attributes;
};

constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

// kUserSidText names this SID.
std::vector<BYTE> UserSid() { return MakeSid(5, {21, 1000, 2000, 3000, 1001}); }

// The groups of the user's token. An administrator who is not elevated has
// the Administrators group for deny only, as under User Account Control.
std::vector<Group> TokenGroupList() {
  const auto facts = machine::GetFacts();
  std::vector<Group> groups = {{MakeSid(1, {SECURITY_WORLD_RID}), kEnabledGroup}};
  if (facts.administrator)
    groups.push_back({MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}),
                      facts.elevated ? kEnabledGroup | SE_GROUP_OWNER : SE_GROUP_USE_FOR_DENY_ONLY});
  groups.push_back({MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}), kEnabledGroup});
  groups.push_back({MakeSid(5, {SECURITY_INTERACTIVE_RID}), kEnabledGroup});
  groups.push_back({MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID}), kEnabledGroup});
  return groups;
}

// Who holds a privilege: every user, an elevated administrator, or only the system.
enum class Holder { kUser, kElevated, kSystem };

struct Privilege {
  const char16_t* name;
  DWORD luid;
  Holder holder;
};

constexpr Privilege kPrivileges[] = {
    {u"SeCreateTokenPrivilege", 2, Holder::kSystem},
    {u"SeAssignPrimaryTokenPrivilege", 3, Holder::kSystem},
    {u"SeLockMemoryPrivilege", 4, Holder::kSystem},
    {u"SeIncreaseQuotaPrivilege", 5, Holder::kElevated},
    {u"SeTcbPrivilege", 7, Holder::kSystem},
    {u"SeSecurityPrivilege", 8, Holder::kElevated},
    {u"SeTakeOwnershipPrivilege", 9, Holder::kElevated},
    {u"SeLoadDriverPrivilege", 10, Holder::kElevated},
    {u"SeSystemProfilePrivilege", 11, Holder::kElevated},
    {u"SeSystemtimePrivilege", 12, Holder::kElevated},
    {u"SeProfileSingleProcessPrivilege", 13, Holder::kElevated},
    {u"SeIncreaseBasePriorityPrivilege", 14, Holder::kElevated},
    {u"SeCreatePagefilePrivilege", 15, Holder::kElevated},
    {u"SeBackupPrivilege", 17, Holder::kElevated},
    {u"SeRestorePrivilege", 18, Holder::kElevated},
    {u"SeShutdownPrivilege", 19, Holder::kUser},
    {u"SeDebugPrivilege", 20, Holder::kElevated},
    {u"SeAuditPrivilege", 21, Holder::kSystem},
    {u"SeSystemEnvironmentPrivilege", 22, Holder::kElevated},
    {u"SeChangeNotifyPrivilege", 23, Holder::kUser},
    {u"SeRemoteShutdownPrivilege", 24, Holder::kElevated},
    {u"SeUndockPrivilege", 25, Holder::kUser},
    {u"SeManageVolumePrivilege", 28, Holder::kElevated},
    {u"SeImpersonatePrivilege", 29, Holder::kElevated},
    {u"SeCreateGlobalPrivilege", 30, Holder::kElevated},
    {u"SeIncreaseWorkingSetPrivilege", 33, Holder::kUser},
    {u"SeTimeZonePrivilege", 34, Holder::kUser},
    {u"SeCreateSymbolicLinkPrivilege", 35, Holder::kElevated},
};

bool Holds(DWORD luid) {
  for (const auto& p : kPrivileges)
    if (p.luid == luid) return p.holder == Holder::kUser || (p.holder == Holder::kElevated && IsElevatedAdministrator());
  return false;
}

// The enabled state of the process token's privileges; reset for a new machine.
struct PrivilegeState {
  std::mutex mutex;
  std::uint64_t generation = 0;
  std::map<DWORD, bool> enabled;
};

PrivilegeState& State() {
  static PrivilegeState s;
  return s;
}

bool EnabledLocked(PrivilegeState& s, DWORD luid) {
  if (s.generation != machine::Generation()) {
    s.generation = machine::Generation();
    s.enabled.clear();
  }
  auto it = s.enabled.find(luid);
  return it != s.enabled.end() ? it->second : luid == 23;  // SeChangeNotifyPrivilege is on by default
}

// Writes a variable-length answer, or reports the size needed.
bool Answer(const std::vector<BYTE>& bytes, LPVOID information, DWORD length, PDWORD returnLength) {
  if (returnLength) *returnLength = static_cast<DWORD>(bytes.size());
  if (!information || length < bytes.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(information, bytes.data(), bytes.size());
  return true;
}

// Lays out SID_AND_ATTRIBUTES entries after a header, with the SIDs behind
// them, pointing into the caller's buffer at `base` (null while only the size
// is asked, when the pointers are never read).
std::vector<BYTE> SidList(std::size_t header, const std::vector<Group>& groups, BYTE* base) {
  std::size_t size = header + groups.size() * sizeof(SID_AND_ATTRIBUTES);
  for (const auto& g : groups) size += g.sid.size();
  std::vector<BYTE> out(size);
  std::size_t sidAt = header + groups.size() * sizeof(SID_AND_ATTRIBUTES);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    SID_AND_ATTRIBUTES entry{base ? base + sidAt : nullptr, groups[i].attributes};
    std::memcpy(out.data() + header + i * sizeof entry, &entry, sizeof entry);
    std::memcpy(out.data() + sidAt, groups[i].sid.data(), groups[i].sid.size());
    sidAt += groups[i].sid.size();
  }
  return out;
}

std::shared_ptr<Token> TokenOf(HANDLE handle, DWORD needed) {
  auto token = Lookup<Token>(handle);
  if (token && (token->access & needed) != needed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return token;
}

}  // namespace

bool IsElevatedAdministrator() {
  const auto facts = machine::GetFacts();
  return facts.administrator && facts.elevated;
}

}  // namespace korla::kernel

using namespace korla::kernel;

WINAPI_EXPORT BOOL WINAPI OpenProcessToken(HANDLE, DWORD access, PHANDLE token) {
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = InsertHandle(std::make_shared<Token>(access));
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI GetTokenInformation(HANDLE handle, TOKEN_INFORMATION_CLASS type, LPVOID information, DWORD length,
                                              PDWORD returnLength) {
  if (!TokenOf(handle, TOKEN_QUERY)) return FALSE;
  auto* base = static_cast<BYTE*>(information);
  const auto facts = korla::machine::GetFacts();
  switch (type) {
    case TokenUser:
      return Answer(SidList(0, {{UserSid(), 0}}, base), information, length, returnLength);
    case TokenGroups: {
      const auto groups = TokenGroupList();
      std::vector<BYTE> bytes = SidList(offsetof(TOKEN_GROUPS, Groups), groups, base);
      const DWORD count = static_cast<DWORD>(groups.size());
      std::memcpy(bytes.data(), &count, sizeof count);
      return Answer(bytes, information, length, returnLength);
    }
    case TokenPrivileges: {
      std::vector<LUID_AND_ATTRIBUTES> held;
      auto& s = State();
      std::lock_guard lock(s.mutex);
      for (const auto& p : kPrivileges)
        if (Holds(p.luid))
          held.push_back({{p.luid, 0}, EnabledLocked(s, p.luid) ? SE_PRIVILEGE_ENABLED : 0u});
      std::vector<BYTE> bytes(offsetof(TOKEN_PRIVILEGES, Privileges) + held.size() * sizeof(LUID_AND_ATTRIBUTES));
      const DWORD count = static_cast<DWORD>(held.size());
      std::memcpy(bytes.data(), &count, sizeof count);
      if (!held.empty()) std::memcpy(bytes.data() + offsetof(TOKEN_PRIVILEGES, Privileges), held.data(), held.size() * sizeof held[0]);
      return Answer(bytes, information, length, returnLength);
    }
    case TokenElevationType: {
      const DWORD kind = !facts.administrator ? TokenElevationTypeDefault
                                              : (facts.elevated ? TokenElevationTypeFull : TokenElevationTypeLimited);
      std::vector<BYTE> bytes(sizeof kind);
      std::memcpy(bytes.data(), &kind, sizeof kind);
      return Answer(bytes, information, length, returnLength);
    }
    case TokenElevation: {
      const TOKEN_ELEVATION elevation{facts.elevated ? 1u : 0u};
      std::vector<BYTE> bytes(sizeof elevation);
      std::memcpy(bytes.data(), &elevation, sizeof elevation);
      return Answer(bytes, information, length, returnLength);
    }
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

WINAPI_EXPORT BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                                                   DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
  if (!authority || !sid || count == 0 || count > 8) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD subs[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  auto* out = static_cast<BYTE*>(std::calloc(1, 8 + 4 * count));
  if (!out) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  out[0] = 1;
  out[1] = count;
  std::memcpy(out + 2, authority->Value, 6);
  std::memcpy(out + 8, subs, 4 * count);
  *sid = out;
  return TRUE;
}

WINAPI_EXPORT PVOID WINAPI FreeSid(PSID sid) {
  std::free(sid);
  return nullptr;
}

WINAPI_EXPORT BOOL WINAPI IsValidSid(PSID sid) {
  const auto* s = static_cast<const BYTE*>(sid);
  return s && s[0] == 1 && s[1] <= 15;
}

WINAPI_EXPORT DWORD WINAPI GetLengthSid(PSID sid) { return IsValidSid(sid) ? 8 + 4 * static_cast<const BYTE*>(sid)[1] : 0; }

WINAPI_EXPORT BOOL WINAPI EqualSid(PSID a, PSID b) {
  if (!IsValidSid(a) || !IsValidSid(b)) return Fail(ERROR_INVALID_PARAMETER);
  SetLastError(ERROR_SUCCESS);
  return GetLengthSid(a) == GetLengthSid(b) && std::memcmp(a, b, GetLengthSid(a)) == 0;
}

WINAPI_EXPORT BOOL WINAPI CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
  if (!isMember || !IsValidSid(sid)) return Fail(ERROR_INVALID_PARAMETER);
  if (token && !TokenOf(token, TOKEN_QUERY)) return FALSE;
  *isMember = FALSE;
  for (const auto& g : TokenGroupList())
    if ((g.attributes & SE_GROUP_ENABLED) && g.sid.size() == GetLengthSid(sid) && std::memcmp(g.sid.data(), sid, g.sid.size()) == 0)
      *isMember = TRUE;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI LookupPrivilegeValueW(LPCWSTR, LPCWSTR name, PLUID luid) {
  if (!name || !luid) return Fail(ERROR_INVALID_PARAMETER);
  for (const auto& p : kPrivileges) {
    if (korla::text::EqualsNoCase(p.name, korla::text::View(name))) {
      *luid = LUID{p.luid, 0};
      return TRUE;
    }
  }
  return Fail(ERROR_NO_SUCH_PRIVILEGE);
}

WINAPI_EXPORT BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                                                PTOKEN_PRIVILEGES previousState, PDWORD returnLength) {
  if (!TokenOf(token, TOKEN_ADJUST_PRIVILEGES)) return FALSE;
  if (!disableAll && !newState) return Fail(ERROR_INVALID_PARAMETER);
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<LUID_AND_ATTRIBUTES> changes;
  if (disableAll) {
    for (const auto& p : kPrivileges)
      if (Holds(p.luid)) changes.push_back({{p.luid, 0}, 0});
  } else {
    changes.assign(newState->Privileges, newState->Privileges + newState->PrivilegeCount);
  }
  bool allAssigned = true;
  std::vector<LUID_AND_ATTRIBUTES> previous;
  for (const auto& change : changes) {
    const DWORD luid = change.Luid.LowPart;
    if (change.Luid.HighPart != 0 || !Holds(luid)) {
      allAssigned = false;
      continue;
    }
    previous.push_back({change.Luid, EnabledLocked(s, luid) ? SE_PRIVILEGE_ENABLED : 0u});
  }
  if (previousState) {
    const DWORD needed = static_cast<DWORD>(offsetof(TOKEN_PRIVILEGES, Privileges) + previous.size() * sizeof(LUID_AND_ATTRIBUTES));
    if (returnLength) *returnLength = needed;
    if (bufferLength < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    previousState->PrivilegeCount = static_cast<DWORD>(previous.size());
    if (!previous.empty()) std::memcpy(previousState->Privileges, previous.data(), previous.size() * sizeof(LUID_AND_ATTRIBUTES));
  }
  for (const auto& change : changes)
    if (change.Luid.HighPart == 0 && Holds(change.Luid.LowPart))
      s.enabled[change.Luid.LowPart] = !disableAll && (change.Attributes & SE_PRIVILEGE_ENABLED);
  SetLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
  return TRUE;
}
