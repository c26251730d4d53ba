// UTF-8/UTF-16 conversion and Windows-style case-insensitive comparison.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::text {

// Ill-formed sequences become U+FFFD, as Windows does for MB_ERR_INVALID_CHARS off.
KORLA_EXPORT std::u16string Utf8ToUtf16(std::string_view utf8);
KORLA_EXPORT std::string Utf16ToUtf8(std::u16string_view utf16);

// Upper-cases one UTF-16 unit the way Windows compares names (simple case mapping).
KORLA_EXPORT char16_t ToUpper(char16_t c);
KORLA_EXPORT char16_t ToLower(char16_t c);
KORLA_EXPORT std::u16string ToUpper(std::u16string_view s);
KORLA_EXPORT bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
KORLA_EXPORT int CompareNoCase(std::u16string_view a, std::u16string_view b);

// Copies as much of `text` as fits into a buffer of `capacity` units, with
// its terminating zero; the units copied. Nothing without a buffer or room.
KORLA_EXPORT std::size_t CopyTruncated(std::u16string_view text, char16_t* buffer, std::size_t capacity);

// Length of a zero-terminated UTF-16 string; 0 for nullptr.
inline std::size_t Length(const char16_t* s) {
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}
inline std::u16string_view View(const char16_t* s) { return s ? std::u16string_view(s, Length(s)) : std::u16string_view(); }

}  // namespace korla::text
