#include "platform/kernel/strings.h"

#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/kernel/narrow.h"
#include "platform/kernel/text.h"

namespace {

template <class C>
C AsciiLower(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + ('a' - 'A')) : c;
}

template <class C>
int CrtCompareNoCase(const C* a, const C* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

template <class C>
size_t Len(const C* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Shared body of the secure copies: appends at most `count` characters of src
// at dest[start]. A count of _TRUNCATE cuts the text to the buffer.
errno_t SecureCopy(char16_t* dest, size_t destSize, size_t start, const char16_t* src, size_t count) {
  if (!dest || destSize == 0) return EINVAL;
  if (!src || start >= destSize) {
    dest[0] = 0;
    return EINVAL;
  }
  size_t n = 0;
  while (n < count && src[n]) ++n;
  if (start + n >= destSize) {
    if (count != _TRUNCATE) {
      dest[0] = 0;
      return ERANGE;
    }
    n = destSize - 1 - start;
    std::char_traits<char16_t>::copy(dest + start, src, n);
    dest[start + n] = 0;
    return STRUNCATE;
  }
  std::char_traits<char16_t>::copy(dest + start, src, n);
  dest[start + n] = 0;
  return 0;
}

size_t TerminatedLength(const char16_t* dest, size_t destSize) {
  size_t n = 0;
  while (n < destSize && dest[n]) ++n;
  return n;
}

template <class R, class C>
R ParseInteger(const C* s, C** end, int base, R min, R max, bool isSigned) {
  const C* p = s;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  unsigned long long value = 0;
  bool overflow = false, any = false;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9') digit = *p - '0';
    else if (*p >= 'a' && *p <= 'z') digit = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'Z') digit = *p - 'A' + 10;
    else break;
    if (digit >= base) break;
    any = true;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) overflow = true, value = 0xFFFFFFFFull;
  }
  if (end) *end = const_cast<C*>(any ? p : s);
  if (isSigned) {
    const long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    if (overflow || v > static_cast<long long>(max) || v < static_cast<long long>(min)) return negative ? min : max;
    return static_cast<R>(v);
  }
  if (overflow) return max;
  return static_cast<R>(negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value));
}

}  // namespace

size_t wcslen(const char16_t* s) { return Len(s); }

int wcscmp(const char16_t* a, const char16_t* b) { return wcsncmp(a, b, SIZE_MAX); }

int wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}

const char16_t* wcsstr(const char16_t* s, const char16_t* find) {
  const auto pos = std::u16string_view(s).find(find);
  return pos == std::u16string_view::npos ? nullptr : s + pos;
}

LONG wcstol(const char16_t* s, char16_t** end, int base) {
  return ParseInteger<LONG>(s, end, base, INT32_MIN, INT32_MAX, true);
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
  return ParseInteger<ULONG>(s, end, base, 0, UINT32_MAX, false);
}

WINAPI_EXPORT errno_t wcscpy_s(char16_t* dest, size_t destSize, const char16_t* src) {
  return SecureCopy(dest, destSize, 0, src, SIZE_MAX - 1);
}

WINAPI_EXPORT errno_t wcsncpy_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count) {
  return SecureCopy(dest, destSize, 0, src, count);
}

WINAPI_EXPORT errno_t wcscat_s(char16_t* dest, size_t destSize, const char16_t* src) {
  return wcsncat_s(dest, destSize, src, SIZE_MAX - 1);
}

WINAPI_EXPORT errno_t wcsncat_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count) {
  if (!dest || destSize == 0) return EINVAL;
  const size_t start = TerminatedLength(dest, destSize);
  if (start == destSize) {  // not terminated
    dest[0] = 0;
    return EINVAL;
  }
  return SecureCopy(dest, destSize, start, src, count);
}

WINAPI_EXPORT int _wcsicmp(const char16_t* a, const char16_t* b) { return CrtCompareNoCase(a, b, SIZE_MAX); }
WINAPI_EXPORT int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count) { return CrtCompareNoCase(a, b, count); }
WINAPI_EXPORT int _stricmp(const char* a, const char* b) {
  return CrtCompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b), SIZE_MAX);
}
WINAPI_EXPORT int _strnicmp(const char* a, const char* b, size_t count) {
  return CrtCompareNoCase(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b), count);
}

WINAPI_EXPORT int _wtoi(const char16_t* s) { return s ? static_cast<int>(wcstol(s, nullptr, 10)) : 0; }

WINAPI_EXPORT errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix) {
  if (!buffer || size == 0) return EINVAL;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return EINVAL;
  }
  // Negative numbers keep their sign only in base 10; other bases show the 32-bit pattern.
  const bool negative = radix == 10 && value < 0;
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  char16_t digits[34];
  size_t n = 0;
  do {
    const unsigned d = magnitude % radix;
    digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    magnitude /= radix;
  } while (magnitude);
  if (negative) digits[n++] = u'-';
  if (n + 1 > size) {
    buffer[0] = 0;
    return ERANGE;
  }
  for (size_t i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = 0;
  return 0;
}

WINAPI_EXPORT int WINAPI lstrlenW(LPCWSTR s) { return s ? static_cast<int>(Len(s)) : 0; }
WINAPI_EXPORT int WINAPI lstrlenA(LPCSTR s) { return s ? static_cast<int>(Len(s)) : 0; }

namespace {

template <class C>
C* Copy(C* dest, const C* src) {
  if (!dest || !src) return nullptr;
  std::char_traits<C>::copy(dest, src, Len(src) + 1);
  return dest;
}

template <class C>
C* CopyN(C* dest, const C* src, int maxLength) {
  if (!dest || !src) return nullptr;
  if (maxLength <= 0) return dest;
  int i = 0;
  for (; i < maxLength - 1 && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return dest;
}

template <class C>
C* Cat(C* dest, const C* src) {
  if (!dest || !src) return nullptr;
  Copy(dest + Len(dest), src);
  return dest;
}

template <class C>
int CompareOrdinal(const C* a, const C* b, bool ignoreCase) {
  std::u16string_view x, y;
  std::u16string wa, wb;
  if constexpr (sizeof(C) == 1) {
    wa = korla::kernel::Widen(a);
    wb = korla::kernel::Widen(b);
    x = wa, y = wb;
  } else {
    x = korla::text::View(a), y = korla::text::View(b);
  }
  if (ignoreCase) return korla::text::CompareNoCase(x, y);
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

WINAPI_EXPORT LPWSTR WINAPI lstrcpyW(LPWSTR dest, LPCWSTR src) { return Copy(dest, src); }
WINAPI_EXPORT LPSTR WINAPI lstrcpyA(LPSTR dest, LPCSTR src) { return Copy(dest, src); }
WINAPI_EXPORT LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength) { return CopyN(dest, src, maxLength); }
WINAPI_EXPORT LPSTR WINAPI lstrcpynA(LPSTR dest, LPCSTR src, int maxLength) { return CopyN(dest, src, maxLength); }
WINAPI_EXPORT LPWSTR WINAPI lstrcatW(LPWSTR dest, LPCWSTR src) { return Cat(dest, src); }
WINAPI_EXPORT LPSTR WINAPI lstrcatA(LPSTR dest, LPCSTR src) { return Cat(dest, src); }
WINAPI_EXPORT int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return CompareOrdinal(a, b, false); }
WINAPI_EXPORT int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return CompareOrdinal(a, b, true); }
WINAPI_EXPORT int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) { return CompareOrdinal(a, b, false); }
WINAPI_EXPORT int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareOrdinal(a, b, true); }
