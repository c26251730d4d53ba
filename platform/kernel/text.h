// UTF-8/UTF-16 conversion and the case folding by which names match.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::text {

// Ill-formed sequences become U+FFFD, as Windows does for MB_ERR_INVALID_CHARS off.
KORLA_EXPORT std::u16string Utf8ToUtf16(std::string_view utf8);
KORLA_EXPORT std::string Utf16ToUtf8(std::u16string_view utf16);

// The one case folding of names and paths. A Windows volume matches names by
// an upcase table: each UTF-16 unit upper-cased by its simple Unicode mapping,
// unit by unit, whatever the language. So U+017F (long s) and U+0131 (dotless
// i) match S and I, while U+00DF, U+0130 (I with dot) and the Kelvin sign
// match only themselves, and a surrogate only itself. The machine's file-name
// lookup matches by it (EqualsNoCase), and every other comparison of names and
// every guard that judges a path compare by it too, never by a folding of
// their own, so that no spelling reaches a folder a guard would refuse.
KORLA_EXPORT char16_t ToUpper(char16_t c);
// The text folded unit by unit, as long as the text: two names the file
// system takes for one fold to the same text.
KORLA_EXPORT std::u16string ToUpper(std::u16string_view s);
// Whether, and in which order, the texts compare after ToUpper.
KORLA_EXPORT bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
KORLA_EXPORT int CompareNoCase(std::u16string_view a, std::u16string_view b);
// Lower-cases one unit for what is shown (ES_LOWERCASE, MakeLower); names
// never compare by it.
KORLA_EXPORT char16_t ToLower(char16_t c);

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
