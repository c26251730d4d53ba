// Lines, shapes and fills.
#include "platform/gdi/draw.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/device_drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/rop.h"

namespace korla::gdi {

namespace {

// Adds a shape's figures to the path being recorded; a figure that starts
// where the open figure ends continues it.
void Record(Path& path, const Path& shape) {
  for (std::size_t i = 0; i < shape.points.size(); ++i) {
    const PathPoint& p = shape.points[i];
    bool continues = i == 0 && p.type == PT_MOVETO && !path.empty() && !(path.points.back().type & PT_CLOSEFIGURE) &&
                     path.points.back().p.x == p.p.x && path.points.back().p.y == p.p.y;
    if (continues) continue;
    if (p.type == PT_MOVETO && !path.empty() && path.points.back().type == PT_MOVETO) path.points.pop_back();  // a move replaces a bare move
    path.points.push_back(p);
  }
}

// Dash and gap lengths of a geometric pen in device units: the styles in
// multiples of the pen's width, user styles in logical units; empty for solid.
std::vector<double> GeometricStyle(const Pen& pen, double width, double scale) {
  std::vector<double> runs;
  if ((pen.style & PS_STYLE_MASK) == PS_USERSTYLE) {
    for (DWORD r : pen.userStyle) runs.push_back(r * scale);
    return runs;
  }
  static const std::vector<double> kStyles[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
  DWORD style = pen.style & PS_STYLE_MASK;
  if (style < 5)
    for (double r : kStyles[style]) runs.push_back(r * width);
  return runs;
}

void Stroke(DeviceContext& dc, const Path& shape) {
  const Pen& pen = *dc.state.pen;
  Ink ink = Ink::OfPen(dc, pen);
  if (ink.empty()) return;
  Surface& surface = dc.surface();
  Region visible = dc.Visible();
  int rop2 = dc.state.rop2;
  double width = pen.width * dc.ToDevice().ScaleX();
  DeviceDrawing* device = dc.Drawing();
  if ((pen.style & PS_TYPE_MASK) == PS_GEOMETRIC || width > 1.5) {
    width = std::max(width, 1.0);
    if (device) {
      device->StrokePath(dc, Dashed(shape, GeometricStyle(pen, width, dc.ToDevice().ScaleX())), LineStyle{true, width, pen.style, {}}, ink, rop2);
      return;
    }
    StrokeSpans(Dashed(shape, GeometricStyle(pen, width, dc.ToDevice().ScaleX())), width, pen.style, visible.Bounds(),
                [&](LONG y, LONG x0, LONG x1) { PaintSpan(surface, visible, y, x0, x1, ink, rop2); });
    return;
  }
  std::vector<DWORD> style = CosmeticStyle(pen.style);
  if ((pen.style & PS_STYLE_MASK) == PS_USERSTYLE) style = pen.userStyle;
  if (device) {
    device->StrokePath(dc, shape, LineStyle{false, 1, pen.style, style}, ink, rop2);
    return;
  }
  Ink gap = dc.state.bkMode == OPAQUE ? Ink::Solid(surface, dc.state.bkColor) : Ink();
  for (const FlatFigure& line : shape.Flatten()) {
    DWORD position = 0;
    for (std::size_t i = 0; i + 1 < line.points.size(); ++i)
      CosmeticLine(line.points[i], line.points[i + 1], line.centre, style, &position,
                   [&](LONG x, LONG y, bool on) { PaintSpan(surface, visible, y, x, x + 1, on ? ink : gap, rop2); });
  }
}

}  // namespace

PointD DevicePointD(const DeviceContext& dc, POINT logical) {
  POINT p = dc.DevicePoint(logical);
  return PointD{static_cast<double>(p.x), static_cast<double>(p.y)};
}

void FillWith(DeviceContext& dc, const Path& shape, bool winding, const Ink& ink, int rop2, const Brush* brush) {
  if (ink.empty()) return;
  if (DeviceDrawing* device = dc.Drawing()) {
    device->FillPath(dc, shape, winding, ink, brush, rop2);
    return;
  }
  Surface& surface = dc.surface();
  Region visible = dc.Visible();
  FillSpans(shape, winding, visible.Bounds(), [&](LONG y, LONG x0, LONG x1) { PaintSpan(surface, visible, y, x0, x1, ink, rop2); });
}

void DrawShape(DeviceContext& dc, const Path& shape, bool fill, bool stroke, bool curved) {
  if (dc.path.recording) {
    Record(dc.path, shape);
    return;
  }
  if (fill) {
    Path area = shape;
    if (curved)
      for (PathPoint& p : area.points) p.p = PointD{p.p.x + 0.5, p.p.y + 0.5};
    FillWith(dc, area, dc.state.polyFillMode == WINDING, Ink::OfBrush(dc, *dc.state.brush), dc.state.rop2, dc.state.brush.get());
  }
  if (stroke) Stroke(dc, shape);
}

}  // namespace korla::gdi

using namespace korla::gdi;

namespace {

Path Figure(const DeviceContext& dc, const POINT* points, int count, bool closed) {
  Path path;
  for (int i = 0; i < count; ++i) {
    if (i == 0) path.MoveTo(DevicePointD(dc, points[i]));
    else path.LineTo(DevicePointD(dc, points[i]));
  }
  if (closed) path.CloseFigure();
  return path;
}

// The box of Rectangle, Ellipse and RoundRect in device space: right and
// bottom edges excluded, and pulled in by half the pen for PS_INSIDEFRAME.
bool ShapeBox(const DeviceContext& dc, int left, int top, int right, int bottom, double box[4]) {
  RECT r = dc.DeviceRect(left, top, right, bottom);
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return false;
  double inset = 0;
  const Pen& pen = *dc.state.pen;
  if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME) inset = std::max(0.0, (pen.width * dc.ToDevice().ScaleX() - 1) / 2);
  box[0] = r.left + inset;
  box[1] = r.top + inset;
  box[2] = r.right - 1 - inset;
  box[3] = r.bottom - 1 - inset;
  return true;
}

}  // namespace

BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  if (old) *old = context->state.current;
  context->state.current = POINT{x, y};
  if (context->path.recording) {
    Path move;
    move.MoveTo(DevicePointD(*context, {x, y}));
    DrawShape(*context, move, false, false);
  }
  return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT point) {
  auto context = LookupDC(dc);
  if (!context || !point) return FALSE;
  *point = context->state.current;
  return TRUE;
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
  POINT points[2];
  if (!GetCurrentPositionEx(dc, &points[0])) return FALSE;
  points[1] = POINT{x, y};
  return PolylineTo(dc, &points[1], 1);
}

BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) {
  auto context = LookupDC(dc);
  if (!context || !points || count < 2) return FALSE;
  DrawShape(*context, Figure(*context, points, count, false), false, true);
  return TRUE;
}

BOOL WINAPI PolylineTo(HDC dc, const POINT* points, DWORD count) {
  auto context = LookupDC(dc);
  if (!context || !points) return FALSE;
  std::vector<POINT> all{context->state.current};
  all.insert(all.end(), points, points + count);
  DrawShape(*context, Figure(*context, all.data(), static_cast<int>(all.size()), false), false, true);
  if (count > 0) context->state.current = points[count - 1];
  return TRUE;
}

BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count) {
  auto context = LookupDC(dc);
  if (!context || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  Path path;
  path.MoveTo(DevicePointD(*context, points[0]));
  for (DWORD i = 1; i + 2 < count; i += 3)
    path.BezierTo(DevicePointD(*context, points[i]), DevicePointD(*context, points[i + 1]), DevicePointD(*context, points[i + 2]));
  DrawShape(*context, path, false, true);
  return TRUE;
}

BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) {
  INT counts[1] = {count};
  return PolyPolygon(dc, points, counts, 1);
}

BOOL WINAPI PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons) {
  auto context = LookupDC(dc);
  if (!context || !points || !counts || polygons < 1) return FALSE;
  Path path;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    path.Append(Figure(*context, points, counts[i], true));
    points += counts[i];
  }
  DrawShape(*context, path, true, true);
  return TRUE;
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
  auto context = LookupDC(dc);
  double b[4];
  if (!context) return FALSE;
  if (!ShapeBox(*context, left, top, right, bottom, b)) return TRUE;
  Path path;
  path.MoveTo({b[0], b[1]});
  path.LineTo({b[2], b[1]});
  path.LineTo({b[2], b[3]});
  path.LineTo({b[0], b[3]});
  path.CloseFigure();
  DrawShape(*context, path, true, true);
  return TRUE;
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
  auto context = LookupDC(dc);
  double b[4];
  if (!context) return FALSE;
  if (!ShapeBox(*context, left, top, right, bottom, b)) return TRUE;
  Path path;
  AddEllipse(path, b[0], b[1], b[2], b[3]);
  DrawShape(*context, path, true, true, true);
  return TRUE;
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  auto context = LookupDC(dc);
  double b[4];
  if (!context) return FALSE;
  if (!ShapeBox(*context, left, top, right, bottom, b)) return TRUE;
  Transform t = context->ToDevice();
  Path path;
  AddRoundRect(path, b[0], b[1], b[2], b[3], width * t.ScaleX(), height * t.ScaleY());
  DrawShape(*context, path, true, true, true);
  return TRUE;
}

namespace {

// Fills device rectangles with a brush, as PATCOPY does.
int FillRects(HDC dc, const std::vector<RECT>& rects, HBRUSH handle) {
  auto context = LookupDC(dc);
  auto brush = Lookup<Brush>(handle);
  if (!context || !brush) return 0;
  Ink ink = Ink::OfBrush(*context, *brush);
  if (DeviceDrawing* device = context->Drawing()) {
    if (!ink.empty()) device->FillRects(*context, rects, ink, brush.get(), Rop2AsRop3(R2_COPYPEN));
    return 1;
  }
  Surface& surface = context->surface();
  Region visible = context->Visible();
  for (const RECT& r : rects)
    for (LONG y = r.top; y < r.bottom; ++y) PaintSpan(surface, visible, y, r.left, r.right, ink, R2_COPYPEN);
  return 1;
}

}  // namespace

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto context = LookupDC(dc);
  if (!context || !rect) return 0;
  return FillRects(dc, {context->DeviceRect(rect->left, rect->top, rect->right, rect->bottom)}, brush);
}

int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto context = LookupDC(dc);
  if (!context || !rect) return 0;
  RECT r = context->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
  if (r.right <= r.left || r.bottom <= r.top) return 1;
  return FillRects(dc,
                   {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom}, RECT{r.left, r.top, r.left + 1, r.bottom},
                    RECT{r.right - 1, r.top, r.right, r.bottom}},
                   brush);
}

BOOL WINAPI InvertRect(HDC dc, const RECT* rect) {
  auto context = LookupDC(dc);
  if (!context || !rect) return FALSE;
  PatternFill(*context, context->DeviceRect(rect->left, rect->top, rect->right, rect->bottom), DSTINVERT);
  return TRUE;
}

BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  auto r = Lookup<RegionObject>(region);
  if (!r) return FALSE;
  return FillRects(dc, r->region.rects(), brush);
}
