#include "platform/registry/registry.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/kernel/machine.h"
#include "platform/kernel/text.h"
#include "platform/registry/database.h"
#include "platform/registry/value_data.h"

using korla::registry::CopyValueData;
using korla::registry::Run;
using korla::registry::Statement;
namespace text = korla::text;

namespace {

constexpr std::size_t kMaxKeyName = 255;
constexpr std::size_t kMaxValueName = 16383;

constexpr REGSAM kDelete = 0x00010000;
constexpr REGSAM kWriteDac = 0x00040000;
constexpr REGSAM kWriteOwner = 0x00080000;
constexpr REGSAM kMaximumAllowed = 0x02000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kGenericExecute = 0x20000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | kDelete | kWriteDac | kWriteOwner;

// An open key: the database row, whether it lies in a hive only an elevated
// administrator may change, and the rights the handle was opened with.
struct KeyRef {
  std::int64_t id = 0;
  bool guarded = false;
  REGSAM access = 0;
};

std::mutex g_handlesMutex;
std::map<ULONG_PTR, KeyRef> g_handles;
ULONG_PTR g_nextHandle = 0x1000;

bool IsPredefined(HKEY key) {
  return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT || key == HKEY_USERS;
}

// Whether this process may change the key: a guarded one needs an elevated
// administrator.
bool MayChange(const KeyRef& ref) {
  if (!ref.guarded) return true;
  const auto facts = korla::machine::GetFacts();
  return facts.administrator && facts.elevated;
}

std::string Utf8(std::u16string_view s) { return text::Utf16ToUtf8(s); }
std::string Folded(std::u16string_view s) { return text::Utf16ToUtf8(text::ToUpper(s)); }

std::int64_t NowFileTime() {
  using namespace std::chrono;
  constexpr std::int64_t kEpochDifference = 116444736000000000;  // 1601-01-01 to 1970-01-01 in 100 ns
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kEpochDifference;
}

void SetFileTime(PFILETIME out, std::int64_t value) {
  if (!out) return;
  out->dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
  out->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(value) >> 32);
}

void Touch(sqlite3* db, std::int64_t id) {
  Statement(db, "UPDATE keys SET written = ?1 WHERE id = ?2").Bind(1, NowFileTime()).Bind(2, id).Step();
}

std::int64_t Child(sqlite3* db, std::int64_t parent, std::u16string_view name) {
  Statement s(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
  s.Bind(1, parent).Bind(2, Folded(name));
  return s.Step() ? s.Int(0) : 0;
}

std::int64_t Root(sqlite3* db, std::u16string_view name) { return Child(db, 0, name); }

bool Exists(sqlite3* db, std::int64_t id) {
  Statement s(db, "SELECT 1 FROM keys WHERE id = ?1");
  s.Bind(1, id);
  return s.Step();
}

bool HasSubkeys(sqlite3* db, std::int64_t id) {
  Statement s(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
  s.Bind(1, id);
  return s.Step();
}

// The key behind a handle, checked for the rights `needed`.
LONG Resolve(sqlite3* db, HKEY key, REGSAM needed, KeyRef* out) {
  if (key == HKEY_LOCAL_MACHINE) *out = {Root(db, u"HKEY_LOCAL_MACHINE"), true, KEY_ALL_ACCESS};
  else if (key == HKEY_USERS) *out = {Root(db, u"HKEY_USERS"), true, KEY_ALL_ACCESS};
  else if (key == HKEY_CURRENT_USER) *out = {Child(db, Root(db, u"HKEY_USERS"), korla::machine::GetFacts().userName), false, KEY_ALL_ACCESS};
  else if (key == HKEY_CLASSES_ROOT) *out = {Child(db, Child(db, Root(db, u"HKEY_LOCAL_MACHINE"), u"Software"), u"Classes"), true, KEY_ALL_ACCESS};
  else {
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_handles.find(reinterpret_cast<ULONG_PTR>(key));
    if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
    *out = it->second;
  }
  if (out->id == 0 || !Exists(db, out->id)) return IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  if ((out->access & needed) != needed) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Whether `parts` below `base` lie where only an elevated administrator may
// write: all of HKEY_LOCAL_MACHINE and HKEY_USERS but the machine user's own hive.
bool Guarded(HKEY key, const KeyRef& base, const std::vector<std::u16string_view>& parts) {
  if (key == HKEY_USERS && !parts.empty()) return !text::EqualsNoCase(parts[0], korla::machine::GetFacts().userName);
  return base.guarded;
}

// Splits a subkey path at its backslashes; empty parts are skipped.
LONG SplitPath(LPCWSTR subKey, std::vector<std::u16string_view>* parts) {
  std::u16string_view rest = text::View(subKey);
  while (!rest.empty()) {
    const std::size_t cut = rest.find(u'\\');
    const std::u16string_view part = rest.substr(0, cut);
    if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    if (!part.empty()) parts->push_back(part);
    rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
  }
  return ERROR_SUCCESS;
}

// The existing key `parts` below the handle `key`, guarded as that path is.
LONG Locate(sqlite3* db, HKEY key, const std::vector<std::u16string_view>& parts, KeyRef* out) {
  if (const LONG error = Resolve(db, key, 0, out)) return error;
  out->guarded = Guarded(key, *out, parts);
  for (const auto& part : parts) {
    out->id = Child(db, out->id, part);
    if (out->id == 0) return ERROR_FILE_NOT_FOUND;
  }
  return ERROR_SUCCESS;
}

// Opens a new handle on the key with the rights `desired` asks for; write
// rights on a key this process may not change are refused.
LONG OpenHandle(KeyRef ref, REGSAM desired, PHKEY result) {
  const bool mayWrite = MayChange(ref);
  if (desired & kGenericRead) desired |= KEY_READ;
  if (desired & kGenericExecute) desired |= KEY_EXECUTE;
  if (desired & kGenericWrite) desired |= KEY_WRITE;
  if (desired & kGenericAll) desired |= KEY_ALL_ACCESS;
  if (desired & kMaximumAllowed) desired |= mayWrite ? KEY_ALL_ACCESS : KEY_READ;
  desired &= ~(kGenericRead | kGenericExecute | kGenericWrite | kGenericAll | kMaximumAllowed | KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if ((desired & kWriteRights) && !mayWrite) return ERROR_ACCESS_DENIED;
  ref.access = desired;
  std::lock_guard lock(g_handlesMutex);
  const ULONG_PTR value = g_nextHandle;
  g_nextHandle += 4;
  g_handles[value] = ref;
  *result = reinterpret_cast<HKEY>(value);
  return ERROR_SUCCESS;
}

// Copies a name with its terminator into a caller's buffer of *size characters.
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size) {
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
  buffer[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void DeleteKeyRow(sqlite3* db, std::int64_t id) {
  Statement(db, "DELETE FROM vals WHERE key = ?1").Bind(1, id).Step();
  Statement(db, "DELETE FROM keys WHERE id = ?1").Bind(1, id).Step();
}

std::int64_t ParentOf(sqlite3* db, std::int64_t id) {
  Statement s(db, "SELECT parent FROM keys WHERE id = ?1");
  s.Bind(1, id);
  return s.Step() ? s.Int(0) : 0;
}

}  // namespace

// Volatile keys (REG_OPTION_VOLATILE) are kept like the others: the machine's
// hives are never reloaded from scratch.
WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR keyClass, DWORD /*options*/,
                                             REGSAM desired, const LPSECURITY_ATTRIBUTES, PHKEY result,
                                             LPDWORD disposition) {
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (subKey[0] == u'\\') return ERROR_BAD_PATHNAME;
  std::vector<std::u16string_view> parts;
  if (const LONG error = SplitPath(subKey, &parts)) return error;
  return Run(true, [&](sqlite3* db) -> LONG {
    KeyRef base;
    if (const LONG error = Resolve(db, key, 0, &base)) return error;
    base.guarded = Guarded(key, base, parts);
    std::int64_t id = base.id;
    bool created = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::int64_t next = Child(db, id, parts[i]);
      if (next == 0) {
        if (!MayChange(base)) return ERROR_ACCESS_DENIED;
        const std::u16string_view cls = i + 1 == parts.size() ? text::View(keyClass) : std::u16string_view();
        Statement(db, "INSERT INTO keys(parent, name, folded, class, written) VALUES(?1, ?2, ?3, ?4, ?5)")
            .Bind(1, id)
            .Bind(2, Utf8(parts[i]))
            .Bind(3, Folded(parts[i]))
            .Bind(4, Utf8(cls))
            .Bind(5, NowFileTime())
            .Step();
        next = sqlite3_last_insert_rowid(db);
        Touch(db, id);
        created = true;
      }
      id = next;
    }
    if (const LONG error = OpenHandle({.id = id, .guarded = base.guarded}, desired, result)) return error;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!subKey || !*subKey) {
    *result = key;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kMaximumAllowed, nullptr, result, nullptr);
}

WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::vector<std::u16string_view> parts;
  if (const LONG error = SplitPath(subKey, &parts)) return error;
  return Run(false, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Locate(db, key, parts, &ref)) return error;
    return OpenHandle(ref, desired, result);
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!subKey || !*subKey) {
    *result = key;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(key, subKey, 0, kMaximumAllowed, result);
}

WINAPI_EXPORT LSTATUS WINAPI RegCloseKey(HKEY key) {
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard lock(g_handlesMutex);
  return g_handles.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Every change is durable when its call returns.
WINAPI_EXPORT LSTATUS WINAPI RegFlushKey(HKEY key) {
  return Run(false, [&](sqlite3* db) {
    KeyRef ref;
    return Resolve(db, key, 0, &ref);
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                              LPDWORD cbData) {
  if (reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  return Run(false, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_QUERY_VALUE, &ref)) return error;
    Statement s(db, "SELECT type, data FROM vals WHERE key = ?1 AND folded = ?2");
    s.Bind(1, ref.id).Bind(2, Folded(text::View(valueName)));
    if (!s.Step()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = static_cast<DWORD>(s.Int(0));
    return CopyValueData(s.Blob(1), data, cbData);
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                                            DWORD cbData) {
  const std::u16string_view name = text::View(valueName);
  if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
  if (!data && cbData) return ERROR_NOACCESS;
  return Run(true, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_SET_VALUE, &ref)) return error;
    if (!MayChange(ref)) return ERROR_ACCESS_DENIED;
    Statement(db,
              "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
              "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data")
        .Bind(1, ref.id)
        .Bind(2, Utf8(name))
        .Bind(3, Folded(name))
        .Bind(4, type)
        .BindBlob(5, data, cbData)
        .Step();
    Touch(db, ref.id);
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  return Run(true, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_SET_VALUE, &ref)) return error;
    if (!MayChange(ref)) return ERROR_ACCESS_DENIED;
    Statement(db, "DELETE FROM vals WHERE key = ?1 AND folded = ?2").Bind(1, ref.id).Bind(2, Folded(text::View(valueName))).Step();
    if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
    Touch(db, ref.id);
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::u16string_view> parts;
  if (const LONG error = SplitPath(subKey, &parts)) return error;
  return Run(true, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Locate(db, key, parts, &ref)) return error;
    if ((parts.empty() && IsPredefined(key)) || !MayChange(ref) || HasSubkeys(db, ref.id)) return ERROR_ACCESS_DENIED;
    const std::int64_t parent = ParentOf(db, ref.id);
    DeleteKeyRow(db, ref.id);
    Touch(db, parent);
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  std::vector<std::u16string_view> parts;
  if (const LONG error = SplitPath(subKey, &parts)) return error;
  return Run(true, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Locate(db, key, parts, &ref)) return error;
    if ((subKey && parts.empty() && IsPredefined(key)) || !MayChange(ref)) return ERROR_ACCESS_DENIED;
    const std::int64_t top = ref.id;
    Statement tree(db,
                   "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
                   "SELECT id FROM t");
    tree.Bind(1, top);
    const std::int64_t parent = ParentOf(db, top);
    std::vector<std::int64_t> ids;
    while (tree.Step()) ids.push_back(tree.Int(0));
    // Without a subkey the key itself stays and loses its values and subkeys.
    if (!subKey) Statement(db, "DELETE FROM vals WHERE key = ?1").Bind(1, top).Step();
    for (std::size_t i = subKey ? 0 : 1; i < ids.size(); ++i) DeleteKeyRow(db, ids[i]);
    Touch(db, subKey ? parent : top);
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved,
                                           LPWSTR keyClass, LPDWORD cchClass, PFILETIME lastWriteTime) {
  if (!name || !cchName || reserved || (keyClass && !cchClass)) return ERROR_INVALID_PARAMETER;
  return Run(false, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_ENUMERATE_SUB_KEYS, &ref)) return error;
    Statement s(db, "SELECT name, class, written FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    s.Bind(1, ref.id).Bind(2, index);
    if (!s.Step()) return ERROR_NO_MORE_ITEMS;
    if (const LONG error = CopyName(text::Utf8ToUtf16(s.Text(0)), name, cchName)) return error;
    if (keyClass) {
      if (const LONG error = CopyName(text::Utf8ToUtf16(s.Text(1)), keyClass, cchClass)) return error;
    }
    SetFileTime(lastWriteTime, s.Int(2));
    return ERROR_SUCCESS;
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD cchName) {
  return RegEnumKeyExW(key, index, name, &cchName, nullptr, nullptr, nullptr, nullptr);
}

WINAPI_EXPORT LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD cchValueName,
                                           LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  if (!valueName || !cchValueName || reserved || (data && !cbData)) return ERROR_INVALID_PARAMETER;
  return Run(false, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_QUERY_VALUE, &ref)) return error;
    Statement s(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    s.Bind(1, ref.id).Bind(2, index);
    if (!s.Step()) return ERROR_NO_MORE_ITEMS;
    if (const LONG error = CopyName(text::Utf8ToUtf16(s.Text(0)), valueName, cchValueName)) return error;
    if (type) *type = static_cast<DWORD>(s.Int(1));
    return CopyValueData(s.Blob(2), data, cbData);
  });
}

WINAPI_EXPORT LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD cchClass, LPDWORD reserved,
                                              LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                                              LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                                              LPDWORD securityDescriptor, PFILETIME lastWriteTime) {
  if (reserved || (keyClass && !cchClass)) return ERROR_INVALID_PARAMETER;
  return Run(false, [&](sqlite3* db) -> LONG {
    KeyRef ref;
    if (const LONG error = Resolve(db, key, KEY_QUERY_VALUE, &ref)) return error;
    DWORD keyCount = 0, longestKey = 0, longestClass = 0;
    Statement children(db, "SELECT name, class FROM keys WHERE parent = ?1");
    children.Bind(1, ref.id);
    while (children.Step()) {
      ++keyCount;
      longestKey = std::max(longestKey, static_cast<DWORD>(text::Utf8ToUtf16(children.Text(0)).size()));
      longestClass = std::max(longestClass, static_cast<DWORD>(text::Utf8ToUtf16(children.Text(1)).size()));
    }
    DWORD valueCount = 0, longestName = 0, longestData = 0;
    Statement vals(db, "SELECT name, length(data) FROM vals WHERE key = ?1");
    vals.Bind(1, ref.id);
    while (vals.Step()) {
      ++valueCount;
      longestName = std::max(longestName, static_cast<DWORD>(text::Utf8ToUtf16(vals.Text(0)).size()));
      longestData = std::max(longestData, static_cast<DWORD>(vals.Int(1)));
    }
    Statement self(db, "SELECT class, written FROM keys WHERE id = ?1");
    self.Bind(1, ref.id);
    self.Step();
    if (keyClass) {
      if (const LONG error = CopyName(text::Utf8ToUtf16(self.Text(0)), keyClass, cchClass)) return error;
    } else if (cchClass) {
      *cchClass = static_cast<DWORD>(text::Utf8ToUtf16(self.Text(0)).size());
    }
    if (subKeys) *subKeys = keyCount;
    if (maxSubKeyLen) *maxSubKeyLen = longestKey;
    if (maxClassLen) *maxClassLen = longestClass;
    if (values) *values = valueCount;
    if (maxValueNameLen) *maxValueNameLen = longestName;
    if (maxValueLen) *maxValueLen = longestData;
    if (securityDescriptor) *securityDescriptor = 0;
    SetFileTime(lastWriteTime, self.Int(1));
    return ERROR_SUCCESS;
  });
}

namespace korla::registry {

Transaction::Transaction() {
  error_ = BeginOuter();
  open_ = error_ == ERROR_SUCCESS;
}

Transaction::~Transaction() {
  if (open_) EndOuter(false);
}

LSTATUS Transaction::Commit() {
  if (!open_) return error_;
  open_ = false;
  error_ = EndOuter(true);
  return error_;
}

}  // namespace korla::registry
