// The order in which the characters of a line stand on the screen: the
// Unicode bidirectional algorithm (FriBidi), as Windows applies it to the
// text it draws. Right-to-left runs (Hebrew, Arabic) are reversed and their
// brackets mirrored; a paragraph that reads right to left (ETO_RTLREADING)
// also puts its left-to-right runs and neutral characters in right-to-left
// order, so "abc!" shows as "!abc".
#pragma once

#include <optional>
#include <vector>

namespace korla::gdi {

struct VisualLine {
  std::vector<char32_t> chars;  // in visual order, from the left
  std::vector<int> logical;     // the logical index of each
};

// nullopt when the line stands as it is written (left-to-right text in a
// left-to-right paragraph).
std::optional<VisualLine> VisualOrder(const std::vector<char32_t>& line, bool rtlReading);

}  // namespace korla::gdi
