// CString: a UTF-16 string with the members the programs use. The
// formatting members take CString arguments as their text (it is not a bare
// pointer, so other variadic functions need GetString()).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/kernel/types.h"

class KORLA_EXPORT CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  // A resource id made with MAKEINTRESOURCE loads that string instead.
  CString(LPCWSTR text);  // NOLINT(google-explicit-constructor): used as in Windows code
  CString(LPCWSTR text, int length);
  CString(WCHAR c, int repeat = 1);
  CString(std::u16string_view text);  // NOLINT(google-explicit-constructor)
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text);
  CString& operator=(WCHAR c);

  int GetLength() const { return static_cast<int>(s_.size()); }
  BOOL IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  LPCWSTR GetString() const { return s_.c_str(); }
  operator LPCWSTR() const { return s_.c_str(); }  // NOLINT(google-explicit-constructor)
  std::u16string_view View() const { return s_; }
  WCHAR GetAt(int index) const { return s_.at(static_cast<std::size_t>(index)); }
  WCHAR operator[](int index) const { return GetAt(index); }
  void SetAt(int index, WCHAR c) { s_.at(static_cast<std::size_t>(index)) = c; }

  CString& operator+=(const CString& text);
  CString& operator+=(LPCWSTR text);
  CString& operator+=(WCHAR c);
  void Append(LPCWSTR text, int length);

  // Ordinal comparisons, negative, zero or positive.
  int Compare(LPCWSTR other) const;
  int CompareNoCase(LPCWSTR other) const;

  // Index of the first match at or after `start`, or -1.
  int Find(WCHAR c, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(WCHAR c) const;
  int FindOneOf(LPCWSTR chars) const;

  // Parts; counts and positions outside the string are clamped to it.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  // The next token at `start` delimited by any of `delimiters`, skipping
  // leading delimiters; at the end an empty string and `start` -1.
  CString Tokenize(LPCWSTR delimiters, int& start) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(LPCWSTR chars);
  CString& TrimLeft(LPCWSTR chars);
  CString& TrimRight(LPCWSTR chars);
  // Number of replacements or removals.
  int Replace(WCHAR from, WCHAR to);
  int Replace(LPCWSTR from, LPCWSTR to);
  int Remove(WCHAR c);
  // New length.
  int Insert(int index, LPCWSTR text);
  int Insert(int index, WCHAR c);
  int Delete(int index, int count = 1);

  // printf-style with the Windows conventions (%s wide, %S narrow).
  template <class... Args>
  void Format(LPCWSTR format, const Args&... args) {
    FormatArguments(format, Pass(args)...);
  }
  // The format is string `formatId` of the current resource handle.
  template <class... Args>
  void Format(UINT formatId, const Args&... args) {
    CString format;
    format.LoadString(formatId);
    FormatArguments(format.GetString(), Pass(args)...);
  }
  void FormatV(LPCWSTR format, va_list args);
  template <class... Args>
  void AppendFormat(LPCWSTR format, const Args&... args) {
    CString more;
    more.FormatArguments(format, Pass(args)...);
    *this += more;
  }
  // Numbered inserts as Windows messages have them: %1, %2!d!, %% and %n.
  template <class... Args>
  void FormatMessage(LPCWSTR format, const Args&... args) {
    FormatMessageArguments(format, Pass(args)...);
  }

  // String `id` from the current resource handle; FALSE (string unchanged)
  // when it has none.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE module, UINT id);

  // A writable buffer of at least `minLength` characters plus the terminator.
  LPWSTR GetBuffer(int minLength = 0);
  LPWSTR GetBufferSetLength(int length);
  // Ends writing: the text is `newLength` long, or up to its first zero for -1.
  void ReleaseBuffer(int newLength = -1);

 private:
  // A CString goes through the variadic formatters as its text.
  template <class T>
  static decltype(auto) Pass(const T& value) {
    if constexpr (std::is_same_v<T, CString>)
      return value.GetString();
    else
      return (value);
  }
  void FormatArguments(LPCWSTR format, ...);
  void FormatMessageArguments(LPCWSTR format, ...);

  std::u16string s_;
};

KORLA_EXPORT CString operator+(const CString& a, const CString& b);
KORLA_EXPORT CString operator+(const CString& a, LPCWSTR b);
KORLA_EXPORT CString operator+(LPCWSTR a, const CString& b);
KORLA_EXPORT CString operator+(const CString& a, WCHAR b);
inline bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
inline bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
inline bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
