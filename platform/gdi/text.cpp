// Text output, extents and simple formatting.
#include <cmath>
#include <numbers>

#include "platform/gdi/bidi.h"
#include "platform/gdi/device_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/line_breaks.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/text.h"
#include "platform/kernel/errors.h"

using namespace korla::gdi;

namespace {

struct Glyph {
  char32_t c;
  double advance;  // device pixels
};

// The characters of a UTF-16 text with their advances: the font's, or the
// caller's (logical units) when given; with ETO_PDY the caller gives x and y
// pairs, of which the x advances are taken.
std::vector<Glyph> Layout(RealizedFont& font, LPCWSTR text, UINT count, const INT* dx, double scaleX, bool pairs = false) {
  std::vector<Glyph> glyphs;
  UINT step = pairs ? 2 : 1;
  for (UINT i = 0; i < count; ++i) {
    char32_t c = text[i];
    double given = dx ? dx[i * step] * scaleX : 0;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
      if (dx) given += dx[i * step] * scaleX;
    }
    glyphs.push_back(Glyph{c, dx ? given : static_cast<double>(font.Advance(c))});
  }
  return glyphs;
}

// The glyphs as they stand on the line from the left; each keeps its advance.
std::vector<Glyph> InVisualOrder(std::vector<Glyph> glyphs, bool rtlReading) {
  std::vector<char32_t> line;
  for (const Glyph& g : glyphs) line.push_back(g.c);
  auto visual = VisualOrder(line, rtlReading);
  if (!visual) return glyphs;
  std::vector<Glyph> ordered;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    ordered.push_back(Glyph{visual->chars[i], glyphs[static_cast<std::size_t>(visual->logical[i])].advance});
  return ordered;
}

double Width(const std::vector<Glyph>& glyphs) {
  double w = 0;
  for (const Glyph& g : glyphs) w += g.advance;
  return w;
}

// A parallelogram along the baseline direction u from `along0` to `along1`
// and across it (up vector v) from `down` below to `up` above.
Path Band(PointD origin, PointD u, PointD v, double along0, double along1, double up, double down) {
  auto at = [&](double a, double b) { return PointD{origin.x + a * u.x + b * v.x, origin.y + a * u.y + b * v.y}; };
  Path path;
  path.MoveTo(at(along0, up));
  path.LineTo(at(along1, up));
  path.LineTo(at(along1, -down));
  path.LineTo(at(along0, -down));
  path.CloseFigure();
  return path;
}

// Draws glyph bits in the text colour at a device pen position.
void DrawGlyph(Surface& surface, const Region& visible, const GlyphImage& g, LONG penX, LONG penY, const Ink& ink) {
  for (LONG r = 0; r < g.rows; ++r) {
    LONG y = penY - g.top + r;
    const BYTE* row = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
    for (LONG c = 0; c < g.width; ++c)
      if ((row[c >> 3] >> (7 - (c & 7))) & 1) PaintSpan(surface, visible, y, penX + g.left + c, penX + g.left + c + 1, ink, R2_COPYPEN);
  }
}

}  // namespace

BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  auto context = LookupDC(dc);
  if (!context || (count > 0 && !text)) return FALSE;
  DeviceContext& d = *context;
  DcState& s = d.state;
  Surface& surface = d.surface();
  std::optional<Region> savedClip = s.clip;
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    RECT r = d.DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (options & ETO_OPAQUE) {
      Region visible = d.Visible();
      Ink bk = Ink::Solid(surface, s.bkColor);
      if (DeviceDrawing* device = d.Drawing()) device->Text(d, {}, Ink(), &r, bk);
      else
        for (LONG row = r.top; row < r.bottom; ++row) PaintSpan(surface, visible, row, r.left, r.right, bk, R2_COPYPEN);
    }
    if (options & ETO_CLIPPED) s.clip = Region::Combine(d.Visible(), Region(r), RGN_AND);
  }
  auto font = FontFor(d);
  if (!font) {
    s.clip = savedClip;
    return count == 0;
  }
  Transform t = d.ToDevice();
  std::vector<Glyph> glyphs = Layout(*font, text, count, dx, t.ScaleX(), (options & ETO_PDY) != 0);
  glyphs = InVisualOrder(std::move(glyphs), (options & ETO_RTLREADING) || (s.textAlign & TA_RTLREADING));
  double width = Width(glyphs);
  const FontMetrics& m = font->metrics();

  // Baseline direction u and up vector v in device space (y grows downwards).
  double angle = s.font->log.lfEscapement * std::numbers::pi / 1800;
  PointD u{std::cos(angle), -std::sin(angle)}, v{-std::sin(angle), -std::cos(angle)};
  POINT reference = (s.textAlign & TA_UPDATECP) ? s.current : POINT{x, y};
  PointD origin = t.Apply({static_cast<double>(reference.x), static_cast<double>(reference.y)});
  // A right-to-left layout mirrors where the text stands, not the glyphs: left and right alignment swap.
  bool right = (s.textAlign & TA_CENTER) == TA_RIGHT;
  if (d.Mirrored()) {
    origin.x += 1;
    if ((s.textAlign & TA_CENTER) != TA_CENTER) right = !right;
  }
  double along = (s.textAlign & TA_CENTER) == TA_CENTER ? -width / 2 : right ? -width : 0;
  double up = (s.textAlign & TA_BASELINE) == TA_BASELINE ? 0 : (s.textAlign & TA_BOTTOM) ? m.descent : -m.ascent;
  origin = PointD{origin.x + along * u.x + up * v.x, origin.y + along * u.y + up * v.y};

  if (s.bkMode == OPAQUE && !(options & ETO_OPAQUE) && !glyphs.empty())
    FillWith(d, Band(origin, u, v, 0, width, m.ascent, m.descent), true, Ink::Solid(surface, s.bkColor), R2_COPYPEN);

  Region visible = d.Visible();
  Ink ink = Ink::Solid(surface, s.textColor);
  double pen = 0;
  std::vector<PlacedGlyph> placed;
  DeviceDrawing* device = d.Drawing();
  for (const Glyph& g : glyphs) {
    GlyphImage image = font->Render(g.c, angle);
    POINT at{RoundToLong(origin.x + pen * u.x), RoundToLong(origin.y + pen * u.y)};
    if (device) placed.push_back(PlacedGlyph{std::move(image), at});
    else DrawGlyph(surface, visible, image, at.x, at.y, ink);
    pen += g.advance;
  }
  if (device && !placed.empty()) device->Text(d, placed, ink, nullptr, Ink());
  if (s.font->log.lfUnderline)
    FillWith(d, Band(origin, u, v, 0, width, -m.underlinePosition, m.underlinePosition + m.underlineThickness), true, ink, R2_COPYPEN);
  if (s.font->log.lfStrikeOut)
    FillWith(d, Band(origin, u, v, 0, width, m.strikeoutPosition, m.strikeoutThickness - m.strikeoutPosition), true, ink, R2_COPYPEN);
  s.clip = savedClip;

  if (s.textAlign & TA_UPDATECP) {
    // The current position moves to the end of the text, on the reference line.
    PointD end = t.Inverse().Apply({origin.x + width * u.x - up * v.x, origin.y + width * u.y - up * v.y});
    s.current = POINT{RoundToLong(end.x), RoundToLong(end.y)};
  }
  return TRUE;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  auto context = LookupDC(dc);
  if (!context || !size || count < 0 || (count > 0 && !text)) return FALSE;
  auto font = FontFor(*context);
  if (!font) return FALSE;
  Transform t = context->ToDevice();
  double width = Width(Layout(*font, text, static_cast<UINT>(count), nullptr, 1));
  const FontMetrics& m = font->metrics();
  size->cx = RoundToLong(width / t.ScaleX());
  size->cy = RoundToLong((m.ascent + m.descent) / t.ScaleY());
  return TRUE;
}

namespace {

// The text of one DrawText line with the '&' prefixes taken out.
std::u16string WithoutPrefixes(std::u16string_view line) {
  std::u16string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'&' && i + 1 < line.size()) ++i;
    out += line[i];
  }
  return out;
}

LONG ExtentOf(HDC dc, const std::u16string& s) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// One line of text broken where it may break (after the spaces between words,
// between East Asian characters) so that each piece fits the width; a piece
// without a place to break stays whole however wide it is. The spaces at a
// break are dropped.
std::vector<std::u16string> WrapLine(HDC dc, std::u16string_view line, LONG width) {
  const auto withoutSpacesAfter = [](std::u16string_view piece) {
    return std::u16string(piece.substr(0, piece.find_last_not_of(u' ') + 1));
  };
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  for (;;) {
    // The furthest place to break up to which the line fits.
    std::size_t end = start;
    for (std::size_t at = start + 1; at <= line.size(); ++at) {
      if (at < line.size() && !MayBreakBefore(line, at)) continue;
      if (end != start && ExtentOf(dc, withoutSpacesAfter(line.substr(start, at - start))) > width) break;
      end = at;
    }
    if (end >= line.size()) {
      lines.emplace_back(line.substr(start));
      return lines;
    }
    lines.push_back(withoutSpacesAfter(line.substr(start, end - start)));
    start = end;
  }
}

// Splits text into lines at line breaks and, with DT_WORDBREAK, where a line would pass the width.
std::vector<std::u16string> Lines(HDC dc, std::u16string_view text, UINT format, LONG width) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    // A line ends at a CR, an LF, or a pair of them (CR LF or LF CR).
    std::size_t end = (format & DT_SINGLELINE) ? text.size() : text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::size_t next =
        end + 1 < text.size() && text[end + 1] != text[end] && (text[end + 1] == u'\r' || text[end + 1] == u'\n') ? end + 2 : end + 1;
    std::u16string_view raw = text.substr(start, end - start);
    std::u16string line = (format & DT_NOPREFIX) ? std::u16string(raw) : WithoutPrefixes(raw);
    if (format & DT_SINGLELINE) {
      for (char16_t& c : line)
        if (c == u'\n' || c == u'\r') c = u' ';
    }
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (auto& piece : WrapLine(dc, line, width)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(line);
    }
    if (end >= text.size()) break;
    start = next;
  }
  return lines;
}

// A line wider than `width` cut so that it ends in "..." and fits (DT_END_ELLIPSIS).
void EndWithEllipsis(HDC dc, std::u16string& line, LONG width) {
  if (ExtentOf(dc, line) <= width) return;
  // The longest beginning that fits with the ellipsis after it; none leaves the ellipsis alone.
  std::size_t fits = 0, tooLong = line.size();
  while (tooLong - fits > 1) {
    std::size_t middle = (fits + tooLong) / 2;
    if (ExtentOf(dc, line.substr(0, middle) + u"...") <= width) fits = middle;
    else tooLong = middle;
  }
  line = line.substr(0, fits) + u"...";
}

}  // namespace

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto context = LookupDC(dc);
  if (!context || !rect || !text) return 0;
  std::u16string_view view(text, count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<std::size_t>(count));
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return 0;
  LONG width = rect->right - rect->left;
  std::vector<std::u16string> lines = Lines(dc, view, format, width);
  if (format & DT_END_ELLIPSIS)
    for (auto& line : lines) EndWithEllipsis(dc, line, width);
  LONG lineHeight = tm.tmHeight, height = lineHeight * static_cast<LONG>(lines.size());
  if (format & DT_CALCRECT) {
    LONG widest = 0;
    for (const auto& line : lines) widest = std::max(widest, ExtentOf(dc, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  LONG top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  UINT saved = GetTextAlign(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LONG extent = ExtentOf(dc, lines[i]);
    LONG x = (format & DT_CENTER) ? rect->left + (width - extent) / 2 : (format & DT_RIGHT) ? rect->right - extent : rect->left;
    UINT options = ((format & DT_NOCLIP) ? 0 : ETO_CLIPPED) | ((format & DT_RTLREADING) ? ETO_RTLREADING : 0);
    ExtTextOutW(dc, x, top + static_cast<LONG>(i) * lineHeight, options, rect, lines[i].data(),
                static_cast<UINT>(lines[i].size()), nullptr);
  }
  SetTextAlign(dc, saved);
  return height;
}
