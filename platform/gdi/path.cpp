#include "platform/gdi/path.h"

#include <algorithm>
#include <cmath>

namespace korla::gdi {

namespace {

// Rounds half a pixel away from the figure's centre, so that figures
// symmetric about their centre stay symmetric on whole pixels.
LONG RoundFrom(double v, double centre) { return static_cast<LONG>(v >= centre ? std::floor(v + 0.5) : std::ceil(v - 0.5)); }

void AddPixel(FlatFigure& line, PointD p) {
  POINT q{RoundFrom(p.x, line.centre.x), RoundFrom(p.y, line.centre.y)};
  if (line.points.empty() || line.points.back().x != q.x || line.points.back().y != q.y) line.points.push_back(q);
}

void FlattenBezier(FlatFigure& line, PointD p0, PointD p1, PointD p2, PointD p3) {
  double length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) + std::hypot(p3.x - p2.x, p3.y - p2.y);
  int steps = std::clamp(static_cast<int>(length / 2), 1, 4096);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    AddPixel(line, {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

// Control-point distance for a quarter ellipse as a cubic Bézier.
constexpr double kKappa = 0.5522847498;

}  // namespace

void Path::LineTo(PointD p) {
  if (points.empty()) MoveTo(p);
  points.push_back({p, PT_LINETO});
}

void Path::BezierTo(PointD c1, PointD c2, PointD end) {
  if (points.empty()) MoveTo(c1);
  points.push_back({c1, PT_BEZIERTO});
  points.push_back({c2, PT_BEZIERTO});
  points.push_back({end, PT_BEZIERTO});
}

void Path::CloseFigure() {
  if (!points.empty()) points.back().type |= PT_CLOSEFIGURE;
}

PointD Path::FigureCentre(std::size_t first) const {
  double left = points[first].p.x, right = left, top = points[first].p.y, bottom = top;
  for (std::size_t i = first; i < points.size() && (i == first || (points[i].type & ~PT_CLOSEFIGURE) != PT_MOVETO); ++i) {
    left = std::min(left, points[i].p.x);
    right = std::max(right, points[i].p.x);
    top = std::min(top, points[i].p.y);
    bottom = std::max(bottom, points[i].p.y);
  }
  return PointD{(left + right) / 2, (top + bottom) / 2};
}

std::vector<FlatFigure> Path::Flatten() const {
  std::vector<FlatFigure> out;
  PointD start{0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    BYTE kind = points[i].type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO || out.empty()) {
      out.emplace_back();
      out.back().centre = FigureCentre(i);
      start = points[i].p;
      AddPixel(out.back(), start);
    } else if (kind == PT_LINETO) {
      AddPixel(out.back(), points[i].p);
    } else if (i + 2 < points.size()) {
      FlattenBezier(out.back(), points[i - 1].p, points[i].p, points[i + 1].p, points[i + 2].p);
      i += 2;
    }
    if (points[i].type & PT_CLOSEFIGURE) {
      out.back().closed = true;
      AddPixel(out.back(), start);
    }
  }
  return out;
}

Path Dashed(const Path& path, const std::vector<double>& runs) {
  double period = 0;
  for (double r : runs) period += r;
  if (period <= 0) return path;
  Path out;
  std::size_t run = 0;
  double left = runs[0];  // of the current run
  bool penDown = false;
  auto walk = [&](PointD a, PointD b) {
    double length = std::hypot(b.x - a.x, b.y - a.y), done = 0;
    while (length - done > 1e-9) {
      double step = std::min(left, length - done), t = (done + step) / length;
      PointD p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      if (run % 2 == 0) {
        if (!penDown) {
          double t0 = done / length;
          out.MoveTo({a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0});
        }
        out.LineTo(p);
        penDown = true;
      }
      done += step;
      left -= step;
      if (left <= 1e-9) {
        run = (run + 1) % runs.size();
        left = runs[run];
        penDown = false;
      }
    }
  };
  PointD start{0, 0}, last{0, 0};
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    const PathPoint& p = path.points[i];
    BYTE kind = p.type & ~PT_CLOSEFIGURE;
    if (kind == PT_MOVETO) {
      start = last = p.p;
      penDown = false;
    } else if (kind == PT_BEZIERTO && i + 2 < path.points.size()) {
      PointD p0 = last, p1 = p.p, p2 = path.points[i + 1].p, p3 = path.points[i + 2].p;
      for (int k = 1; k <= 16; ++k) {
        double t = k / 16.0, u = 1 - t;
        PointD q{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                 u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
        walk(last, q);
        last = q;
      }
      i += 2;
    } else {
      walk(last, p.p);
      last = p.p;
    }
    if (path.points[i].type & PT_CLOSEFIGURE) {
      walk(last, start);
      last = start;
    }
  }
  return out;
}

void AddEllipse(Path& path, double left, double top, double right, double bottom) {
  double cx = (left + right) / 2, cy = (top + bottom) / 2, rx = (right - left) / 2, ry = (bottom - top) / 2;
  double kx = rx * kKappa, ky = ry * kKappa;
  path.MoveTo({right, cy});
  path.BezierTo({right, cy - ky}, {cx + kx, top}, {cx, top});
  path.BezierTo({cx - kx, top}, {left, cy - ky}, {left, cy});
  path.BezierTo({left, cy + ky}, {cx - kx, bottom}, {cx, bottom});
  path.BezierTo({cx + kx, bottom}, {right, cy + ky}, {right, cy});
  path.CloseFigure();
}

void AddRoundRect(Path& path, double left, double top, double right, double bottom, double width, double height) {
  double rx = std::min(std::abs(width), right - left) / 2, ry = std::min(std::abs(height), bottom - top) / 2;
  double kx = rx * kKappa, ky = ry * kKappa;
  path.MoveTo({right, top + ry});
  path.BezierTo({right, top + ry - ky}, {right - rx + kx, top}, {right - rx, top});
  path.LineTo({left + rx, top});
  path.BezierTo({left + rx - kx, top}, {left, top + ry - ky}, {left, top + ry});
  path.LineTo({left, bottom - ry});
  path.BezierTo({left, bottom - ry + ky}, {left + rx - kx, bottom}, {left + rx, bottom});
  path.LineTo({right - rx, bottom});
  path.BezierTo({right - rx + kx, bottom}, {right, bottom - ry + ky}, {right, bottom - ry});
  path.CloseFigure();
}

}  // namespace korla::gdi
