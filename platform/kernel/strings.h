// UTF-16 string helpers and printf-style formatting with Windows semantics.
//
// The ISO C names (wcslen, wcscmp, wcschr...) are C++ overloads on char16_t:
// the host C library owns those names for its 32-bit wchar_t, and exporting
// them with C linkage would replace its functions in the whole process. The
// Windows-only names have C linkage like every other Windows function.
//
// Formatting follows the Windows C runtime: in the wide functions %s is a
// wide string and %S (or %hs) a narrow one, in the narrow functions the other
// way round; %ls and %hs always mean wide and narrow. %f rounds half away from
// zero on the exact binary value. %ld and %lu are 32-bit, %I64d, %lld, %zd
// and %Id 64-bit.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/kernel/types.h"

using errno_t = int;
#define _TRUNCATE (static_cast<size_t>(-1))
#define STRUNCATE 80
#define STRSAFE_E_INSUFFICIENT_BUFFER static_cast<HRESULT>(0x8007007Au)
#define STRSAFE_E_INVALID_PARAMETER static_cast<HRESULT>(0x80070057u)
#define STRSAFE_MAX_CCH 2147483647

// ISO names, as overloads on char16_t.
KORLA_EXPORT size_t wcslen(const char16_t* s);
KORLA_EXPORT int wcscmp(const char16_t* a, const char16_t* b);
KORLA_EXPORT int wcsncmp(const char16_t* a, const char16_t* b, size_t count);
KORLA_EXPORT const char16_t* wcschr(const char16_t* s, char16_t c);
KORLA_EXPORT const char16_t* wcsrchr(const char16_t* s, char16_t c);
KORLA_EXPORT const char16_t* wcsstr(const char16_t* s, const char16_t* find);
inline char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c)); }
inline char16_t* wcsrchr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c)); }
inline char16_t* wcsstr(char16_t* s, const char16_t* find) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), find));
}
// 32-bit results as on Windows: out-of-range values clamp to the 32-bit limits.
KORLA_EXPORT LONG wcstol(const char16_t* s, char16_t** end, int base);
KORLA_EXPORT ULONG wcstoul(const char16_t* s, char16_t** end, int base);

// The secure copies return 0, EINVAL (22) or ERANGE (34); on an error the destination is emptied.
WINAPI_EXPORT errno_t wcscpy_s(char16_t* dest, size_t destSize, const char16_t* src);
WINAPI_EXPORT errno_t wcsncpy_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count);
WINAPI_EXPORT errno_t wcscat_s(char16_t* dest, size_t destSize, const char16_t* src);
WINAPI_EXPORT errno_t wcsncat_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count);
// The CRT's case-insensitive comparisons fold ASCII letters only (the "C" locale).
WINAPI_EXPORT int _wcsicmp(const char16_t* a, const char16_t* b);
WINAPI_EXPORT int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count);
WINAPI_EXPORT int _stricmp(const char* a, const char* b);
WINAPI_EXPORT int _strnicmp(const char* a, const char* b, size_t count);
WINAPI_EXPORT int _wtoi(const char16_t* s);
WINAPI_EXPORT errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix);

WINAPI_EXPORT int WINAPI lstrlenW(LPCWSTR s);
WINAPI_EXPORT LPWSTR WINAPI lstrcpyW(LPWSTR dest, LPCWSTR src);
WINAPI_EXPORT LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength);
WINAPI_EXPORT LPWSTR WINAPI lstrcatW(LPWSTR dest, LPCWSTR src);
// Ordinal comparisons (the locale's word sort is not reproduced); -1, 0 or 1.
WINAPI_EXPORT int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINAPI_EXPORT int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINAPI_EXPORT int WINAPI lstrlenA(LPCSTR s);
WINAPI_EXPORT LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src);
WINAPI_EXPORT LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int maxLength);
WINAPI_EXPORT LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src);
WINAPI_EXPORT int WINAPI lstrcmpA(LPCSTR a, LPCSTR b);
WINAPI_EXPORT int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b);

// wsprintf writes at most 1024 characters with the terminating zero, as on Windows.
WINAPI_EXPORT int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
WINAPI_EXPORT int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
WINAPI_EXPORT int wsprintfA(LPSTR buffer, LPCSTR format, ...);
WINAPI_EXPORT int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
// The _s functions return -1 and empty the buffer when the text does not fit
// (the CRT would call its invalid-parameter handler).
WINAPI_EXPORT int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...);
WINAPI_EXPORT int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args);
WINAPI_EXPORT int sprintf_s(char* buffer, size_t size, const char* format, ...);
WINAPI_EXPORT int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
// count _TRUNCATE truncates to the buffer and returns -1; else at most count characters.
WINAPI_EXPORT int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...);
WINAPI_EXPORT int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args);
WINAPI_EXPORT int _scwprintf(const char16_t* format, ...);
// Always zero-terminated; STRSAFE_E_INSUFFICIENT_BUFFER when truncated.
WINAPI_EXPORT HRESULT StringCchPrintfW(LPWSTR buffer, size_t cch, LPCWSTR format, ...);
WINAPI_EXPORT HRESULT StringCchVPrintfW(LPWSTR buffer, size_t cch, LPCWSTR format, va_list args);

namespace korla::text {

// The one formatter behind every function above. `wideDefault` says whether a
// plain %s and %c take wide (the W functions) or narrow arguments.
KORLA_EXPORT std::u16string FormatV(const char16_t* format, va_list args, bool wideDefault = true);
KORLA_EXPORT std::u16string Format(const char16_t* format, ...);

}  // namespace korla::text
