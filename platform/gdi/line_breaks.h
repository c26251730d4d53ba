// Where a line of text may break, as Windows breaks text for DT_WORDBREAK:
// after the spaces between words and, in text of East Asian scripts, which
// separates no words by spaces, between any two characters, except before a
// mark that may not start a line (a comma, a full stop, a closing bracket) and
// after one that may not end it (an opening bracket).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::gdi {

// Whether a character is a full-width one of Chinese, Japanese or Korean text,
// two average character widths wide.
KORLA_EXPORT bool IsWideCharacter(char16_t c);

// Whether a line may break before text[at] (0 < at < text.size()).
bool MayBreakBefore(std::u16string_view text, std::size_t at);

}  // namespace korla::gdi
