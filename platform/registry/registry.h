// The registry of the machine: every hive in one SQLite database shared by
// all processes of the machine.
//
// Key and value names are case-insensitive and keep their spelling;
// subkeys and values enumerate in the order they were created. HKEY_CURRENT_USER
// is the machine user's key under HKEY_USERS and HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\Software\Classes. Writing below HKEY_LOCAL_MACHINE needs
// an administrator whose process is elevated.
#pragma once

#include "platform/kernel/errors.h"
#include "platform/kernel/types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

#define KORLA_PREDEFINED_HKEY(value) reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(value)))
#define HKEY_CLASSES_ROOT KORLA_PREDEFINED_HKEY(0x80000000)
#define HKEY_CURRENT_USER KORLA_PREDEFINED_HKEY(0x80000001)
#define HKEY_LOCAL_MACHINE KORLA_PREDEFINED_HKEY(0x80000002)
#define HKEY_USERS KORLA_PREDEFINED_HKEY(0x80000003)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_EXECUTE KEY_READ
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L

#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                             REGSAM desired, const LPSECURITY_ATTRIBUTES security, PHKEY result,
                                             LPDWORD disposition);
WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
WINAPI_EXPORT LSTATUS WINAPI RegCloseKey(HKEY key);
WINAPI_EXPORT LSTATUS WINAPI RegFlushKey(HKEY key);
WINAPI_EXPORT LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                              LPDWORD cbData);
WINAPI_EXPORT LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                            DWORD cbData);
WINAPI_EXPORT LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName);
WINAPI_EXPORT LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey);
WINAPI_EXPORT LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey);
WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD cchName, LPDWORD reserved,
                                           LPWSTR keyClass, LPDWORD cchClass, PFILETIME lastWriteTime);
WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD cchName);
WINAPI_EXPORT LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD cchValueName,
                                           LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD cbData);
WINAPI_EXPORT LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD cchClass, LPDWORD reserved,
                                              LPDWORD subKeys, LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                                              LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                                              LPDWORD securityDescriptor, PFILETIME lastWriteTime);

// ANSI forms: names and string data in the machine's ANSI code page.
WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
WINAPI_EXPORT LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                              LPDWORD cbData);
WINAPI_EXPORT LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                            DWORD cbData);

namespace korla::registry {

// Makes the registry calls of this thread one atomic change: the other
// threads and processes see all of them or none. Calls of other threads of
// this process wait until the transaction ends.
class KORLA_EXPORT Transaction {
 public:
  Transaction();
  // Rolls back unless committed.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  LSTATUS Commit();

 private:
  bool open_ = false;
  LSTATUS error_ = ERROR_SUCCESS;
};

}  // namespace korla::registry
