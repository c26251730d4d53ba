// Affine transforms between logical and device space.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_types.h"

namespace korla::gdi {

struct PointD {
  double x, y;
};

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy (the XFORM convention).
struct Transform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static Transform Of(const XFORM& x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
  XFORM ToXform() const {
    return XFORM{static_cast<FLOAT>(m11), static_cast<FLOAT>(m12), static_cast<FLOAT>(m21), static_cast<FLOAT>(m22), static_cast<FLOAT>(dx),
                 static_cast<FLOAT>(dy)};
  }
  PointD Apply(PointD p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
  // this, then next.
  Transform Then(const Transform& n) const {
    return {m11 * n.m11 + m12 * n.m21, m11 * n.m12 + m12 * n.m22, m21 * n.m11 + m22 * n.m21, m21 * n.m12 + m22 * n.m22,
            dx * n.m11 + dy * n.m21 + n.dx, dx * n.m12 + dy * n.m22 + n.dy};
  }
  double Determinant() const { return m11 * m22 - m12 * m21; }
  Transform Inverse() const {
    double d = Determinant();
    Transform r{m22 / d, -m12 / d, -m21 / d, m11 / d, 0, 0};
    r.dx = -(dx * r.m11 + dy * r.m21);
    r.dy = -(dx * r.m12 + dy * r.m22);
    return r;
  }
  // How long a logical unit is in device space along x and y.
  double ScaleX() const { return std::hypot(m11, m12); }
  double ScaleY() const { return std::hypot(m21, m22); }
};

// Device coordinates stay within +-2^24 pixels, far beyond any surface and
// safely inside the rasteriser's fixed-point range.
inline constexpr double kCoordinateLimit = 16777216.0;

inline LONG RoundToLong(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<LONG>(std::floor(std::clamp(v, -kCoordinateLimit, kCoordinateLimit) + 0.5));
}

}  // namespace korla::gdi
