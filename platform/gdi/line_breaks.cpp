#include "platform/gdi/line_breaks.h"

namespace korla::gdi {
namespace {

// Marks that keep to the character before them: no line starts with one.
constexpr std::u16string_view kNoLineStart =
    u",.:;?!)]}%\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF01\uFF09\uFF3D\uFF5D\u3009\u300B\u300D\u300F\u3011"
    u"\u3015\u3017\u3019\u2019\u201D\uFF05\u2026\u2025\u30FB\u30FC\u3005";
// Marks that keep to the character after them: no line ends with one.
constexpr std::u16string_view kNoLineEnd = u"([{\uFF08\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u2018\u201C";

}  // namespace

bool IsWideCharacter(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

bool MayBreakBefore(std::u16string_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return false;
  const char16_t before = text[at - 1], after = text[at];
  if (after == u' ') return false;
  if (before == u' ') return true;
  if (!IsWideCharacter(before) && !IsWideCharacter(after)) return false;
  return kNoLineStart.find(after) == std::u16string_view::npos && kNoLineEnd.find(before) == std::u16string_view::npos;
}

}  // namespace korla::gdi
