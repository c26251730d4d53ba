// Code-page conversion between UTF-16 and the narrow character sets of Windows.
//
// CP_ACP and CP_THREAD_ACP are the machine's ANSI code page, CP_OEMCP its OEM
// code page; explicit code pages (1252, 437, 932, 936, 950, 1251...) and
// CP_UTF8 are converted through iconv.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wide,
                                             int cchWide);
WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int cchWide, LPSTR multiByte,
                                             int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);
WINAPI_EXPORT UINT WINAPI GetACP();
WINAPI_EXPORT UINT WINAPI GetOEMCP();
WINAPI_EXPORT BOOL WINAPI IsValidCodePage(UINT codePage);

namespace korla::text {

// Text of the layer's own *A functions: the machine's ANSI code page, with
// '?' for characters it lacks.
KORLA_EXPORT std::string ToAnsi(std::u16string_view s);
KORLA_EXPORT std::u16string FromAnsi(std::string_view s);

// A string argument of an *A function in UTF-16; nullptr stays nullptr.
class AnsiArgument {
 public:
  explicit AnsiArgument(const char* s) : present_(s != nullptr), value_(s ? FromAnsi(s) : std::u16string()) {}
  const char16_t* get() const { return present_ ? value_.c_str() : nullptr; }

 private:
  bool present_;
  std::u16string value_;
};

}  // namespace korla::text
