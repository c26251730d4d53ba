#include "platform/user/edit_lines.h"

#include <algorithm>

namespace korla::user {
namespace {

// Breaks one line without CR LF, from `start` to `end`, into lines of the width.
void Wrap(std::u16string_view text, std::size_t start, std::size_t end, LONG width, const MeasureText& measure,
          std::vector<EditLine>& lines) {
  std::size_t at = start;
  while (at < end) {
    // The furthest word end whose words (without the spaces after them) fit.
    std::size_t fits = at;
    for (std::size_t next = at; next < end;) {
      std::size_t wordEnd = next;
      while (wordEnd < end && text[wordEnd] == u' ') ++wordEnd;
      while (wordEnd < end && text[wordEnd] != u' ') ++wordEnd;
      if (measure(at, wordEnd - at) > width) break;
      while (wordEnd < end && text[wordEnd] == u' ') ++wordEnd;
      fits = next = wordEnd;
    }
    if (fits == at) {  // the first word alone is too long: as many characters as fit, at least one
      fits = at + 1;
      while (fits < end && measure(at, fits + 1 - at) <= width) ++fits;
    }
    lines.push_back(EditLine{at, fits - at});
    at = fits;
  }
}

}  // namespace

std::vector<EditLine> BreakLines(std::u16string_view text, bool wrap, LONG width, const MeasureText& measure) {
  std::vector<EditLine> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(u"\r\n", start);
    std::size_t stop = end == std::u16string_view::npos ? text.size() : end;
    if (wrap && stop > start)
      Wrap(text, start, stop, width, measure, lines);
    else
      lines.push_back(EditLine{start, stop - start});
    if (end == std::u16string_view::npos) return lines;
    start = end + 2;
  }
}

std::size_t LineOf(const std::vector<EditLine>& lines, std::size_t index) {
  auto after = std::upper_bound(lines.begin(), lines.end(), index,
                                [](std::size_t value, const EditLine& line) { return value < line.start; });
  return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}

}  // namespace korla::user
