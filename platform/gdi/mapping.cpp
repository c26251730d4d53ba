// Mapping modes, window and viewport, and the world transform.
#include <cmath>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"

using namespace korla::gdi;

namespace {

// Logical units per inch of the fixed metric and English modes.
int UnitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

// In the isotropic mode the viewport extent shrinks so that both axes keep one scale.
void KeepIsotropic(DcState& s) {
  if (s.mapMode != MM_ISOTROPIC) return;
  double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx), sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  if (sx > sy) s.viewportExt.cx = static_cast<LONG>(std::lround(s.viewportExt.cx * sy / sx));
  else if (sy > sx) s.viewportExt.cy = static_cast<LONG>(std::lround(s.viewportExt.cy * sx / sy));
}

bool Scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

BOOL SetOrigin(HDC dc, POINT DcState::*member, int x, int y, LPPOINT old) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  if (old) *old = context->state.*member;
  context->state.*member = POINT{x, y};
  return TRUE;
}

BOOL GetOrigin(HDC dc, POINT DcState::*member, LPPOINT point) {
  auto context = LookupDC(dc);
  if (!context || !point) return FALSE;
  *point = context->state.*member;
  return TRUE;
}

BOOL SetExtent(HDC dc, SIZE DcState::*member, int x, int y, LPSIZE old) {
  auto context = LookupDC(dc);
  if (!context) return FALSE;
  DcState& s = context->state;
  if (old) *old = s.*member;
  if (!Scalable(s.mapMode)) return TRUE;  // fixed modes ignore extents
  if (x == 0 || y == 0) return FALSE;
  s.*member = SIZE{x, y};
  KeepIsotropic(s);
  return TRUE;
}

BOOL GetExtent(HDC dc, SIZE DcState::*member, LPSIZE size) {
  auto context = LookupDC(dc);
  if (!context || !size) return FALSE;
  *size = context->state.*member;
  return TRUE;
}

BOOL MapPoints(HDC dc, LPPOINT points, int count, bool toDevice) {
  auto context = LookupDC(dc);
  if (!context || (!points && count > 0)) return FALSE;
  Transform t = context->ToDevice();
  if (!toDevice) {
    if (t.Determinant() == 0) return FALSE;
    t = t.Inverse();
  }
  for (int i = 0; i < count; ++i) {
    PointD p = t.Apply({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
    points[i] = POINT{RoundToLong(p.x), RoundToLong(p.y)};
  }
  return TRUE;
}

}  // namespace

int WINAPI SetMapMode(HDC dc, int mode) {
  auto context = LookupDC(dc);
  if (!context || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DcState& s = context->state;
  int old = s.mapMode;
  s.mapMode = mode;
  if (mode == MM_TEXT) {
    s.windowExt = s.viewportExt = SIZE{1, 1};
  } else if (int units = UnitsPerInch(mode)) {
    s.windowExt = SIZE{units, units};
    s.viewportExt = SIZE{kScreenDpi, -kScreenDpi};  // y grows upwards
  } else {
    KeepIsotropic(s);
  }
  return old;
}

int WINAPI GetMapMode(HDC dc) {
  auto context = LookupDC(dc);
  return context ? context->state.mapMode : 0;
}

BOOL WINAPI SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetOrigin(dc, &DcState::windowOrg, x, y, old); }
BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return SetOrigin(dc, &DcState::viewportOrg, x, y, old); }
BOOL WINAPI GetWindowOrgEx(HDC dc, LPPOINT point) { return GetOrigin(dc, &DcState::windowOrg, point); }
BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT point) { return GetOrigin(dc, &DcState::viewportOrg, point); }
BOOL WINAPI SetWindowExtEx(HDC dc, int x, int y, LPSIZE old) { return SetExtent(dc, &DcState::windowExt, x, y, old); }
BOOL WINAPI SetViewportExtEx(HDC dc, int x, int y, LPSIZE old) { return SetExtent(dc, &DcState::viewportExt, x, y, old); }
BOOL WINAPI GetWindowExtEx(HDC dc, LPSIZE size) { return GetExtent(dc, &DcState::windowExt, size); }
BOOL WINAPI GetViewportExtEx(HDC dc, LPSIZE size) { return GetExtent(dc, &DcState::viewportExt, size); }

int WINAPI SetGraphicsMode(HDC dc, int mode) {
  auto context = LookupDC(dc);
  if (!context || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  DcState& s = context->state;
  const XFORM& w = s.world;
  bool identity = w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0;
  if (mode == GM_COMPATIBLE && !identity) return 0;  // the world transform must be reset first
  return std::exchange(s.graphicsMode, mode);
}

int WINAPI GetGraphicsMode(HDC dc) {
  auto context = LookupDC(dc);
  return context ? context->state.graphicsMode : 0;
}

BOOL WINAPI SetWorldTransform(HDC dc, const XFORM* xform) {
  auto context = LookupDC(dc);
  if (!context || !xform || context->state.graphicsMode != GM_ADVANCED) return FALSE;
  if (Transform::Of(*xform).Determinant() == 0) return FALSE;
  context->state.world = *xform;
  return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC dc, XFORM* xform) {
  auto context = LookupDC(dc);
  if (!context || !xform) return FALSE;
  *xform = context->state.world;
  return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode) {
  auto context = LookupDC(dc);
  if (!context || context->state.graphicsMode != GM_ADVANCED) return FALSE;
  Transform current = Transform::Of(context->state.world);
  switch (mode) {
    case MWT_IDENTITY: context->state.world = XFORM{1, 0, 0, 1, 0, 0}; return TRUE;
    case MWT_LEFTMULTIPLY:
    case MWT_RIGHTMULTIPLY: {
      if (!xform) return FALSE;
      Transform product = mode == MWT_LEFTMULTIPLY ? Transform::Of(*xform).Then(current) : current.Then(Transform::Of(*xform));
      if (product.Determinant() == 0) return FALSE;  // a transform without an inverse is refused
      context->state.world = product.ToXform();
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL WINAPI DPtoLP(HDC dc, LPPOINT points, int count) { return MapPoints(dc, points, count, false); }
BOOL WINAPI LPtoDP(HDC dc, LPPOINT points, int count) { return MapPoints(dc, points, count, true); }
