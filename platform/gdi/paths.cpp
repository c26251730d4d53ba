// Paths recorded by drawing calls between BeginPath and EndPath.
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"

using namespace korla::gdi;

namespace {

// The completed path of a DC, used up by the call; nullptr when there is none.
std::shared_ptr<DeviceContext> WithCompletePath(HDC dc) {
  auto context = LookupDC(dc);
  if (!context || !context->path.complete) return nullptr;
  return context;
}

BOOL Use(HDC dc, bool fill, bool stroke) {
  auto context = WithCompletePath(dc);
  if (!context) return FALSE;
  Path path = std::move(context->path);
  context->path = Path();
  if (fill)  // filling closes every open figure
    for (std::size_t i = 0; i < path.points.size(); ++i)
      if (i + 1 == path.points.size() || path.points[i + 1].type == PT_MOVETO) path.points[i].type |= PT_CLOSEFIGURE;
  DrawShape(*context, path, fill, stroke);
  return TRUE;
}

}  // namespace

BOOL WINAPI BeginPath(HDC dc) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  context->path = Path();
  context->path.recording = true;
  return TRUE;
}

BOOL WINAPI EndPath(HDC dc) {
  auto context = LookupDC(dc);
  if (!context || !context->path.recording) return FALSE;
  context->path.recording = false;
  context->path.complete = true;
  return TRUE;
}

BOOL WINAPI AbortPath(HDC dc) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  context->path = Path();
  return TRUE;
}

BOOL WINAPI CloseFigure(HDC dc) {
  auto context = LookupDC(dc);
  if (!context || !context->path.recording || context->path.empty()) return FALSE;
  context->path.CloseFigure();
  return TRUE;
}

BOOL WINAPI FillPath(HDC dc) { return Use(dc, true, false); }
BOOL WINAPI StrokePath(HDC dc) { return Use(dc, false, true); }
BOOL WINAPI StrokeAndFillPath(HDC dc) { return Use(dc, true, true); }

int WINAPI GetPath(HDC dc, LPPOINT points, LPBYTE types, int count) {
  auto context = WithCompletePath(dc);
  if (!context) return -1;
  const auto& path = context->path.points;
  if (count == 0) return static_cast<int>(path.size());
  if (count < static_cast<int>(path.size()) || !points || !types) return -1;
  Transform toLogical = context->ToDevice().Inverse();
  for (std::size_t i = 0; i < path.size(); ++i) {
    PointD p = toLogical.Apply(path[i].p);
    points[i] = POINT{RoundToLong(p.x), RoundToLong(p.y)};
    types[i] = path[i].type;
  }
  return static_cast<int>(path.size());
}
