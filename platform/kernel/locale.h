// Languages and locale information of the machine, from its facts.
#pragma once

#include "platform/kernel/types.h"

#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_RETURN_NUMBER 0x20000000u

#define LOCALE_ILANGUAGE 0x0001u
#define LOCALE_ICOUNTRY 0x0005u
#define LOCALE_IDEFAULTCODEPAGE 0x000Bu
#define LOCALE_SDECIMAL 0x000Eu
#define LOCALE_SISO639LANGNAME 0x0059u
#define LOCALE_SISO3166CTRYNAME 0x005Au
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004u

#define MAKELCID(lgid, srtid) (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(srtid)) << 16) | static_cast<DWORD>(static_cast<WORD>(lgid))))
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))

WINAPI_EXPORT LANGID WINAPI GetSystemDefaultLangID();
WINAPI_EXPORT LANGID WINAPI GetUserDefaultLangID();
WINAPI_EXPORT LANGID WINAPI GetUserDefaultUILanguage();
WINAPI_EXPORT LANGID WINAPI GetSystemDefaultUILanguage();
WINAPI_EXPORT LCID WINAPI GetUserDefaultLCID();
WINAPI_EXPORT LCID WINAPI GetSystemDefaultLCID();
WINAPI_EXPORT LCID WINAPI GetThreadLocale();
// The default locales take their country and code pages from the machine's
// facts, everything else comes from a table of the common locales, where a
// locale missing from it answers as the first one of its language
// (ERROR_INVALID_PARAMETER when the language is missing too).
WINAPI_EXPORT int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
