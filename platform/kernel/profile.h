// The profile functions: INI files read and written with Windows rules.
//
// A bare file name lies in the Windows directory. Files that begin with a
// UTF-16 LE byte-order mark are read and written as UTF-16, all others in the
// machine's ANSI code page. Each call is atomic across threads and processes.
#pragma once

#include "platform/kernel/types.h"

WINAPI_EXPORT DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                    DWORD size, LPCWSTR fileName);
WINAPI_EXPORT UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
WINAPI_EXPORT DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
WINAPI_EXPORT BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
WINAPI_EXPORT BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);

// win.ini in the Windows directory.
WINAPI_EXPORT DWORD WINAPI GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size);
WINAPI_EXPORT UINT WINAPI GetProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue);
WINAPI_EXPORT BOOL WINAPI WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value);

WINAPI_EXPORT DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                    DWORD size, LPCSTR fileName);
WINAPI_EXPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
WINAPI_EXPORT BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
