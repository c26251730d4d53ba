// Paths in device space: figures of lines and cubic Béziers.
#pragma once

#include <vector>

#include "platform/gdi/transform.h"

namespace korla::gdi {

struct PathPoint {
  PointD p;
  BYTE type;  // PT_MOVETO, PT_LINETO or PT_BEZIERTO, with PT_CLOSEFIGURE on a figure's last point
};

// One figure flattened to a polyline in whole device pixels.
struct FlatFigure {
  std::vector<POINT> points;
  bool closed = false;
  PointD centre{0, 0};  // of the figure's bounds, about which rounding is symmetric
};

class Path {
 public:
  // Between BeginPath and EndPath drawing calls add to the path.
  bool recording = false;
  // After EndPath until a fill, stroke or abort uses it up.
  bool complete = false;
  std::vector<PathPoint> points;

  void MoveTo(PointD p) { points.push_back({p, PT_MOVETO}); }
  void LineTo(PointD p);
  void BezierTo(PointD c1, PointD c2, PointD end);
  void CloseFigure();
  void Append(const Path& other) { points.insert(points.end(), other.points.begin(), other.points.end()); }
  void Clear() { points.clear(); }
  bool empty() const { return points.empty(); }

  // Each figure as a polyline, Béziers cut into short lines.
  std::vector<FlatFigure> Flatten() const;

 private:
  PointD FigureCentre(std::size_t first) const;
};

// The path cut into dashes: runs alternate on and off along each figure,
// lengths in device units; the dashes are open figures.
Path Dashed(const Path& path, const std::vector<double>& runs);

// The figures of an ellipse in the box, four Béziers counter-clockwise from the right.
void AddEllipse(Path& path, double left, double top, double right, double bottom);
// A rectangle whose corners are quarter ellipses of the given size.
void AddRoundRect(Path& path, double left, double top, double right, double bottom, double width, double height);

}  // namespace korla::gdi
