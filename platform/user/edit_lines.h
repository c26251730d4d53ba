// The lines an edit control shows: its text broken at CR LF and, when it
// wraps words, before a word that would pass the width.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

struct EditLine {
  std::size_t start = 0;
  std::size_t length = 0;  // without the CR LF that ends it
};

// The width of `length` characters of the text from `start`.
using MeasureText = std::function<LONG(std::size_t start, std::size_t length)>;

// Always at least one line. A wrapped line keeps the spaces after its last
// word; a word longer than the width is broken between characters.
std::vector<EditLine> BreakLines(std::u16string_view text, bool wrap, LONG width, const MeasureText& measure);

// The line holding the character at `index` (the line after a break for the
// index just past a wrapped line).
std::size_t LineOf(const std::vector<EditLine>& lines, std::size_t index);

}  // namespace korla::user
