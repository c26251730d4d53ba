/*
 * Computes a line's visual order with FriBidi. It classifies each character and returns early when
 * nothing needs reordering. Otherwise it resolves embedding levels with bracket pairing, mirrors
 * the characters in right-to-left runs, then reorders the characters together with an index map
 * that starts as 0, 1, …, n-1. An empty line or any FriBidi failure gives nullopt.
 */
#include "platform/gdi/bidi.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace korla::gdi {

// Lets visual.logical, a vector<int>, be handed straight to FriBidi as its index map.
static_assert(std::is_same_v<FriBidiStrIndex, int>);

std::optional<VisualLine> VisualOrder(const std::vector<char32_t>& line, bool rtlReading) {
  auto length = static_cast<FriBidiStrIndex>(line.size());
  if (length == 0) return std::nullopt;
  std::vector<FriBidiChar> chars(line.begin(), line.end());
  std::vector<FriBidiCharType> types(line.size());
  fribidi_get_bidi_types(chars.data(), length, types.data());
  bool rightToLeftRuns = std::any_of(types.begin(), types.end(), [](FriBidiCharType t) { return FRIBIDI_IS_RTL(t); });
  // A left-to-right paragraph with no right-to-left character keeps its order, so nothing is
  // computed.
  if (!rtlReading && !rightToLeftRuns) return std::nullopt;
  std::vector<FriBidiBracketType> brackets(line.size());
  fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
  std::vector<FriBidiLevel> levels(line.size());
  FriBidiParType base = rtlReading ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  // base is passed by pointer and may be updated by FriBidi; the resolved value is used again for
  // the reordering below.
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data())) return std::nullopt;
  fribidi_shape_mirroring(levels.data(), length, chars.data());
  VisualLine visual{{}, std::vector<int>(line.size())};
  std::iota(visual.logical.begin(), visual.logical.end(), 0);
  if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, base, levels.data(), chars.data(), visual.logical.data()))
    return std::nullopt;
  visual.chars.assign(chars.begin(), chars.end());
  return visual;
}

}  // namespace korla::gdi
