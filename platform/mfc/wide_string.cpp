#include "platform/mfc/wide_string.h"

#include <algorithm>

#include "platform/kernel/strings.h"
#include "platform/kernel/text.h"
#include "platform/mfc/module_state.h"
#include "platform/resources/resources.h"

namespace {

std::size_t Clamp(int value, std::size_t limit) {
  return value < 0 ? 0 : std::min(static_cast<std::size_t>(value), limit);
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

CString::CString(LPCWSTR text) {
  if (text && IS_INTRESOURCE(text))
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
  else
    s_ = korla::text::View(text);
}

CString::CString(LPCWSTR text, int length) : s_(text, Clamp(length, SIZE_MAX)) {}

CString::CString(WCHAR c, int repeat) : s_(Clamp(repeat, SIZE_MAX), c) {}

CString::CString(std::u16string_view text) : s_(text) {}

CString& CString::operator=(LPCWSTR text) {
  *this = CString(text);
  return *this;
}

CString& CString::operator=(WCHAR c) {
  s_.assign(1, c);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  s_ += text.s_;
  return *this;
}

CString& CString::operator+=(LPCWSTR text) {
  s_ += korla::text::View(text);
  return *this;
}

CString& CString::operator+=(WCHAR c) {
  s_ += c;
  return *this;
}

void CString::Append(LPCWSTR text, int length) { s_.append(text, Clamp(length, SIZE_MAX)); }

int CString::Compare(LPCWSTR other) const { return s_.compare(korla::text::View(other)); }

int CString::CompareNoCase(LPCWSTR other) const { return korla::text::CompareNoCase(s_, korla::text::View(other)); }

int CString::Find(WCHAR c, int start) const {
  if (start < 0) start = 0;
  const auto at = s_.find(c, static_cast<std::size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCWSTR sub, int start) const {
  if (start < 0 || static_cast<std::size_t>(start) > s_.size()) return -1;
  const auto at = s_.find(korla::text::View(sub), static_cast<std::size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(WCHAR c) const {
  const auto at = s_.rfind(c);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCWSTR chars) const {
  const auto at = s_.find_first_of(korla::text::View(chars));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  const std::size_t from = Clamp(first, s_.size());
  return CString(std::u16string_view(s_).substr(from, Clamp(count, s_.size() - from)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  const std::size_t n = Clamp(count, s_.size());
  return CString(std::u16string_view(s_).substr(s_.size() - n));
}

CString CString::Tokenize(LPCWSTR delimiters, int& start) const {
  const std::u16string_view set = korla::text::View(delimiters);
  if (start >= 0 && static_cast<std::size_t>(start) < s_.size()) {
    const std::size_t from = s_.find_first_not_of(set, static_cast<std::size_t>(start));
    if (from != std::u16string::npos) {
      const std::size_t to = std::min(s_.find_first_of(set, from), s_.size());
      start = static_cast<int>(std::min(to + 1, s_.size()));
      return CString(std::u16string_view(s_).substr(from, to - from));
    }
  }
  start = -1;
  return CString();
}

CString& CString::MakeUpper() {
  for (auto& c : s_) c = korla::text::ToUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = korla::text::ToLower(c);
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
  s_.erase(s_.begin(), std::find_if_not(s_.begin(), s_.end(), IsSpace));
  return *this;
}

CString& CString::TrimRight() {
  s_.erase(std::find_if_not(s_.rbegin(), s_.rend(), IsSpace).base(), s_.end());
  return *this;
}

CString& CString::Trim(LPCWSTR chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft(LPCWSTR chars) {
  s_.erase(0, std::min(s_.find_first_not_of(korla::text::View(chars)), s_.size()));
  return *this;
}

CString& CString::TrimRight(LPCWSTR chars) {
  const auto last = s_.find_last_not_of(korla::text::View(chars));
  s_.erase(last == std::u16string::npos ? 0 : last + 1);
  return *this;
}

int CString::Replace(WCHAR from, WCHAR to) {
  int count = 0;
  for (auto& c : s_)
    if (c == from) {
      c = to;
      ++count;
    }
  return count;
}

int CString::Replace(LPCWSTR from, LPCWSTR to) {
  const std::u16string_view what = korla::text::View(from), with = korla::text::View(to);
  if (what.empty()) return 0;
  int count = 0;
  for (std::size_t at = s_.find(what); at != std::u16string::npos; at = s_.find(what, at + with.size())) {
    s_.replace(at, what.size(), with);
    ++count;
  }
  return count;
}

int CString::Remove(WCHAR c) {
  const auto removed = std::erase(s_, c);
  return static_cast<int>(removed);
}

int CString::Insert(int index, LPCWSTR text) {
  s_.insert(Clamp(index, s_.size()), korla::text::View(text));
  return GetLength();
}

int CString::Insert(int index, WCHAR c) {
  s_.insert(Clamp(index, s_.size()), 1, c);
  return GetLength();
}

int CString::Delete(int index, int count) {
  const std::size_t from = Clamp(index, s_.size());
  s_.erase(from, Clamp(count, s_.size() - from));
  return GetLength();
}

void CString::FormatArguments(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args) { s_ = korla::text::FormatV(format, args); }

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

BOOL CString::LoadString(HINSTANCE module, UINT id) {
  const WCHAR* text = nullptr;
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return FALSE;
  s_.assign(text, static_cast<std::size_t>(length));
  return TRUE;
}

LPWSTR CString::GetBuffer(int minLength) {
  if (minLength > 0 && static_cast<std::size_t>(minLength) > s_.size()) s_.resize(static_cast<std::size_t>(minLength));
  return s_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  s_.resize(Clamp(length, SIZE_MAX));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  s_.resize(newLength < 0 ? korla::text::Length(s_.c_str()) : Clamp(newLength, s_.size()));
}

CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, LPCWSTR b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(LPCWSTR a, const CString& b) {
  CString result(korla::text::View(a));
  result += b;
  return result;
}

CString operator+(const CString& a, WCHAR b) {
  CString result(a);
  result += b;
  return result;
}
