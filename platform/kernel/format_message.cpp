// FormatMessageW over the system's message texts: inserts (%1 to %99, as
// strings), escapes (%n %r %t %% %. %! %0), the line-break flag and the
// caller's or an allocated buffer.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/system_messages.h"

namespace {

constexpr WORD kLangNeutral = 0x00;
constexpr WORD kLangEnglish = 0x09;

// The insert strings the text names, taken from an argument array or a va_list.
std::vector<LPCWSTR> InsertStrings(std::u16string_view text, DWORD flags, va_list* arguments) {
  int highest = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      int number = text[i + 1] - u'0';
      if (i + 2 < text.size() && text[i + 2] >= u'0' && text[i + 2] <= u'9') number = number * 10 + (text[i + 2] - u'0');
      highest = std::max(highest, number);
    } else if (text[i] == u'%') {
      ++i;  // an escape: its second character is no insert
    }
  std::vector<LPCWSTR> strings(static_cast<std::size_t>(highest));
  if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
    const auto* array = reinterpret_cast<const DWORD_PTR*>(arguments);
    for (int n = 0; n < highest; ++n) strings[static_cast<std::size_t>(n)] = reinterpret_cast<LPCWSTR>(array[n]);
  } else {
    va_list copy;
    va_copy(copy, *arguments);
    for (int n = 0; n < highest; ++n) strings[static_cast<std::size_t>(n)] = va_arg(copy, LPCWSTR);
    va_end(copy);
  }
  return strings;
}

// The formatted text; nothing when an insert has no string of the %n!s! form.
std::optional<std::u16string> Format(std::u16string_view text, DWORD flags, va_list* arguments) {
  const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  const bool noLineBreaks = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) != 0;
  if (noLineBreaks && text.ends_with(u"\r\n")) text.remove_suffix(2);
  if (ignoreInserts) return std::u16string(text);
  std::vector<LPCWSTR> inserts;
  if (text.find(u'%') != std::u16string_view::npos) {
    if (!arguments) return std::nullopt;
    inserts = InsertStrings(text, flags, arguments);
  }
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char16_t c = text[++i];
    if (c >= u'1' && c <= u'9') {
      std::size_t number = c - u'0';
      if (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') number = number * 10 + (text[++i] - u'0');
      if (text.substr(i + 1).starts_with(u"!s!")) i += 3;
      else if (i + 1 < text.size() && text[i + 1] == u'!') return std::nullopt;
      if (const LPCWSTR insert = inserts[number - 1]) out += insert;
      else out += u"(null)";
    } else if (c == u'0') {
      break;
    } else if (c == u'n') {
      out += noLineBreaks ? u"" : u"\r\n";
    } else if (c == u'r') {
      out += u'\r';
    } else if (c == u't') {
      out += u'\t';
    } else {
      out += c;  // %% %. %! and the like give the character itself
    }
  }
  return out;
}

}  // namespace

WINAPI_EXPORT DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPWSTR buffer,
                                          DWORD size, va_list* arguments) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WORD language = PRIMARYLANGID(languageId);
  if (language != kLangNeutral && language != kLangEnglish) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return 0;
  }
  const auto text = korla::kernel::SystemMessageText(messageId);
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const auto formatted = Format(*text, flags, arguments);
  if (!formatted) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto length = static_cast<DWORD>(formatted->size());
  LPWSTR target = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    const SIZE_T chars = std::max<SIZE_T>(length + 1, size);
    target = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
    if (!target) return 0;  // LocalAlloc set the error
    *reinterpret_cast<LPWSTR*>(buffer) = target;
  } else if (length + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(target, formatted->data(), length * sizeof(WCHAR));
  target[length] = 0;
  return length;
}
